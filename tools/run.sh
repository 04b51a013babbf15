#!/usr/bin/env bash
# Set-up, Release build and the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_TESTS=OFF
cmake --build build/release -j "$JOBS"
./build/release/tools/corvel_demo "$@"
