#!/usr/bin/env bash
# Builds the SDK and runs the example host on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target wyvo-host
./build/examples/host/wyvo-host "$@"
