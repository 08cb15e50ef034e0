#!/usr/bin/env bash
# Builds the SDK twice (plain, then with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test in both builds, then gives each fuzz target a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
werror=${WYVO_WERROR:-ON}

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWYVO_WERROR="$werror" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== plain build =="
run_build build
echo "== sanitizer build =="
run_build build-asan -DWYVO_SANITIZE=ON
echo "== thread sanitizer build (AR tests) =="
bash scripts/tsan.sh
echo "== fuzz =="
bash scripts/fuzz.sh
