#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each one for a few seconds, seeded from fuzz/corpus/<target>/. New inputs go to a scratch folder, so the
# seed corpus in the repository stays as it is. A crash, leak or sanitizer report fails the script and
# leaves the offending input in the build folder.
#
#   bash scripts/fuzz.sh            # every target, 5 seconds each
#   FUZZ_SECONDS=60 bash scripts/fuzz.sh path_data
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-5}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_CXX_FLAGS="$sanitize" -DWYVO_FUZZ=ON -DWYVO_BUILD_TESTS=OFF -DWYVO_BUILD_BENCH=OFF \
  -DWYVO_WERROR="${WYVO_WERROR:-ON}" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  echo "== fuzz $t (${seconds}s) =="
  mkdir -p "$dir/fuzz-corpus/$t"
  log="$dir/fuzz-$t.log"
  # -timeout: an input that takes seconds counts as a hang.
  if (cd "$dir" && "./fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        "fuzz-corpus/$t" "../fuzz/corpus/$t") >"$log" 2>&1; then
    grep -E "^(Done|stat::new_units_added)" "$log" || true
  else
    cat "$log"
    echo "fuzz $t FAILED (log: $log)"
    status=1
  fi
done
exit $status
