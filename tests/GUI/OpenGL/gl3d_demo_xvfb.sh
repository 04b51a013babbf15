#!/bin/bash
# Drives gl3d_demo on a private Xvfb display: the window first shows what the headless snapshot shows; an
# xdotool drag across the view then rotates the scene, so the screenshot no longer matches.
#   gl3d_demo_xvfb.sh GL3D_DEMO IMAGE_COMPARE
set -u
demo=$1
compare=$2
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- demo log"; cat "$work/log"; exit 1; }

"$demo" --out "$work/headless.png" || { echo "FAIL: headless snapshot"; exit 1; }

Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

"$demo" > "$work/log" 2>&1 &
demo_pid=$!
for _ in $(seq 200); do grep -q '^ready$' "$work/log" && break; sleep 0.1; done
grep -q '^ready$' "$work/log" || fail "the demo did not come up"
window=$(xdotool search --sync --name '^gl3d_demo$' | head -n 1)
[ -n "$window" ] || fail "no window named gl3d_demo"
sleep 1

"$compare" --x11-window gl3d_demo --compare "$work/headless.png" --tolerance 16 --max-differing-percent 1 ||
  fail "the window does not show what the headless snapshot shows"

xdotool mousemove --window "$window" 320 240
sleep 0.2
xdotool mousedown 1
for x in 340 360 380 400 420; do
  xdotool mousemove --window "$window" "$x" 250
  sleep 0.1
done
xdotool mouseup 1
sleep 1

if "$compare" --x11-window gl3d_demo --compare "$work/headless.png" --tolerance 16 --max-differing-percent 1 \
    2> /dev/null; then
  fail "the drag did not rotate the scene"
fi
echo "PASS"
