#!/usr/bin/env bash
# Set-up, Release build and the main job: a test sweep rendered through the TolvaneMixerStereo
# deliverable by the command-line Audio Unit host, with a few band settings and a gain ramp. Extra
# arguments go to the render (for example --block 64 or --save-state FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_TESTS=OFF
cmake --build build/release -j "$JOBS"
OUT=build/release/main-job
mkdir -p "$OUT"
HOST=./build/release/Platform/AudioUnit/au-host
"$HOST" generate "$OUT/input.wav" 4 48000 2
"$HOST" render --plugin build/release/bundles/TolvaneMixerStereo.component \
  --in "$OUT/input.wav" --out "$OUT/output.wav" \
  --set "B1 Gain=-6" --set "B3 Gain=3" --set "B4 Mute=On" \
  --automate "B2 Gain=0..-12" "$@"
echo "output: $OUT/output.wav"
