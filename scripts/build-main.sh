#!/usr/bin/env bash
# Configures build/ as the main job builds it (the default compiler, -O2 with debug information, each
# folder compiled as one unit) and builds the example host; with --all, the benchmarks and generators too.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  ${WYVO_WERROR:+-DWYVO_WERROR="$WYVO_WERROR"} >/dev/null
targets=(wyvo-host)
if [ "${1:-}" = "--all" ]; then
  # shellcheck disable=SC2207
  targets+=($(ninja -C build -t targets all | sed -n 's/^\(bench_[a-z_]*\|wyvo-[a-z-]*-gen\): phony$/\1/p' | sort -u))
fi
cmake --build build -j "$(nproc)" --target "${targets[@]}"
