#!/usr/bin/env bash
# Builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The benchmarks stay configured, as in scripts/test.sh, so neither script switches them off
# in the shared build/release; only the editor is built here.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BENCH=ON
cmake --build build/release --target tessaro -j"$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the editor on a virtual X server (xvfb-run)."
    exec xvfb-run -a build/release/tessaro
fi
exec build/release/tessaro
