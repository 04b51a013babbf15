#!/bin/bash
# Drives gl3d_demo on a private Xvfb display: the window first shows what the headless snapshot shows; an
# xdotool drag across the view then rotates the scene, so the screenshot no longer matches.
#   gl3d_demo_xvfb.sh GL3D_DEMO IMAGE_COMPARE
set -u
demo=$1
compare=$2
source "$(dirname "$0")/../../xvfb_session.sh"

"$demo" --out "$work/headless.png" || { echo "FAIL: headless snapshot"; exit 1; }

matches_headless() {
  "$compare" --x11-window gl3d_demo --compare "$work/headless.png" --tolerance 16 --max-differing-percent 1 \
    2> "$work/compare.log"
}

start_xvfb
start_demo gl3d_demo "$demo"

# The first frame can come late on a loaded machine: wait up to 60 s for it.
shown=
for _ in $(seq 120); do
  matches_headless && { shown=1; break; }
  sleep 0.5
done
[ -n "$shown" ] || { cat "$work/compare.log"; fail "the window does not show what the headless snapshot shows"; }

xdotool mousemove --window "$window" 320 240
sleep 0.2
xdotool mousedown 1
for x in 340 360 380 400 420; do
  xdotool mousemove --window "$window" "$x" 250
  sleep 0.1
done
xdotool mouseup 1

rotated=
for _ in $(seq 120); do
  matches_headless || { rotated=1; break; }
  sleep 0.5
done
[ -n "$rotated" ] || fail "the drag did not rotate the scene"
echo "PASS"
