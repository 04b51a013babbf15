#!/usr/bin/env bash
# Set-up, Release build and the main job: a test sweep rendered through the TolvaneMixerStereo
# deliverable by the command-line Audio Unit host, with a few band settings and a gain ramp. Extra
# arguments go to the render (for example --block 64 or --save-state FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/release-config.sh
JOBS=${JOBS:-$(nproc)}
# The Release folder the test command uses too; the main job builds only what it runs and the tools.
cmake -S . -B "$RELEASE_DIR" "${RELEASE_ARGS[@]}"
cmake --build "$RELEASE_DIR" -j "$JOBS" --target au-host TolvaneMixerMono TolvaneMixerDual TolvaneMixerStereo \
  tolvane_render corvel_demo cvml_trace plugin_data_paths draw_test_picture draw_text_picture formula_eval \
  appkit_demo draw_light_widgets widgets_demo dropdown_dialog_demo gl3d_demo skin_snapshot editor_menu_dump \
  module_damage
OUT=$RELEASE_DIR/main-job
mkdir -p "$OUT"
HOST=./$RELEASE_DIR/Platform/AudioUnit/au-host
"$HOST" generate "$OUT/input.wav" 4 48000 2
"$HOST" render --plugin "$RELEASE_DIR/bundles/TolvaneMixerStereo.component" \
  --in "$OUT/input.wav" --out "$OUT/output.wav" \
  --set "B1 Gain=-6" --set "B3 Gain=3" --set "B4 Mute=On" \
  --automate "B2 Gain=0..-12" "$@"
echo "output: $OUT/output.wav"
