#!/usr/bin/env bash
# Builds the SDK and runs the example host on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build-main.sh
./build/examples/host/wyvo-host "$@"
