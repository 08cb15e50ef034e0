#!/usr/bin/env bash
# The test command. Installs what it needs, then, with warnings as errors throughout:
#   1. builds the example host (the main job), the benchmarks and the generators as scripts/example.sh
#      builds them, with the default compiler (build/);
#   2. builds every test with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs them
#      all (build-asan/);
#   3. builds the AR layer's tests and its stand-ins' under ThreadSanitizer and runs them (build-tsan/);
#   4. gives each fuzz target a short run (build-fuzz/).
# Every build compiles each folder's sources as one unit (CMake's unity build): the headers a folder
# shares are read and compiled once instead of once per file. Ends with the time each stage took and one
# line counting every test that ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export WYVO_WERROR=${WYVO_WERROR:-ON}
log=$(mktemp)
times=$(mktemp)
trap 'rm -f "$log" "$times"' EXIT
count() { tee -a "$log"; }

# stage NAME COMMAND...: runs the command and notes how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  printf '%-34s %6d s\n' "$name" $((SECONDS - start)) >>"$times"
}

echo "== main job build (the example host, benchmarks, generators) =="
stage "main job build" bash scripts/build-main.sh --all

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_UNITY_BUILD=ON -DWYVO_WERROR="$WYVO_WERROR" -DWYVO_SANITIZE=ON -DWYVO_BUILD_BENCH=OFF >/dev/null
stage "sanitizer build" cmake --build build-asan -j "$jobs"
echo "== sanitizer tests =="
stage "sanitizer tests" bash -c "cd build-asan && ctest --output-on-failure -j $jobs" | count

echo "== thread sanitizer build and tests (AR layer) =="
stage "thread sanitizer build and tests" bash scripts/tsan.sh | count

echo "== fuzz =="
stage "fuzz build and runs" bash scripts/fuzz.sh

echo "== times =="
cat "$times"
echo "total: $SECONDS s"
# ctest closes each run with "100% tests passed, 0 tests failed out of N".
grep -E '^[0-9]+% tests passed' "$log" |
  awk '{ failed += $4; total += $NF } END { printf "tests: %d passed, %d failed\n", total - failed, failed }'
