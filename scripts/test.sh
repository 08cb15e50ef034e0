#!/usr/bin/env bash
# Builds the SDK twice (plain, then with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test in both builds, runs the AR layer's tests once more under ThreadSanitizer, then gives each
# fuzz target a short run. Ends with one line counting every test that ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
werror=${WYVO_WERROR:-ON}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
count() { tee -a "$log"; }

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWYVO_WERROR="$werror" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | count
}

echo "== plain build =="
run_build build
echo "== sanitizer build =="
run_build build-asan -DWYVO_SANITIZE=ON -DWYVO_BUILD_BENCH=OFF  # benchmarks are timed in the plain build only
echo "== thread sanitizer build (AR tests) =="
bash scripts/tsan.sh | count
echo "== fuzz =="
bash scripts/fuzz.sh

# ctest closes each run with "100% tests passed, 0 tests failed out of N".
grep -E '^[0-9]+% tests passed' "$log" |
  awk '{ failed += $4; total += $NF } END { printf "tests: %d passed, %d failed\n", total - failed, failed }'

