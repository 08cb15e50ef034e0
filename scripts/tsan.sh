#!/usr/bin/env bash
# Builds the AR layer's test programs with clang and ThreadSanitizer (build-tsan) and runs their tests:
# those of ar/*, and of the stand-ins the AR layer runs on (platform/arkit, platform/scene, services/*).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${WYVO_TSAN_DIR:-build-tsan}
labels='^(ar/|platform/arkit|platform/scene|services/)'

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON \
  -DWYVO_WERROR="${WYVO_WERROR:-ON}" -DWYVO_TSAN=ON -DWYVO_BUILD_BENCH=OFF >/dev/null
targets=$(ninja -C "$dir" -t targets all |
  sed -n 's/^\(test_\(ar_[^:/]*\|platform_arkit\|platform_scene\|services_[^:/]*\)\): .*/\1/p' | sort -u)
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" --target $targets

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
(cd "$dir" && ctest --output-on-failure -j "$(nproc)" -L "$labels")
