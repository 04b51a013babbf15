#!/bin/bash
# Drives widgets_demo on a private Xvfb display: an xdotool click on the toggle flips it, and the window's
# screenshot then equals the headless snapshot (which clicks the toggle by script).
#   widgets_demo_xvfb.sh WIDGETS_DEMO IMAGE_COMPARE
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

Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

"$demo" > "$work/log" 2>&1 &
demo_pid=$!
for _ in $(seq 200); do grep -q '^ready$' "$work/log" && break; sleep 0.1; done
grep -q '^ready$' "$work/log" || fail "the demo did not come up"
window=$(xdotool search --sync --name '^widgets_demo$' | head -n 1)
[ -n "$window" ] || fail "no window named widgets_demo"

# The toggle's centre is (110, 45); off, its left part (90, 45) is the white knob, on it is green.
sleep 0.5
xdotool mousemove --window "$window" 110 45
sleep 0.3
xdotool click 1
sleep 0.8

"$demo" --out "$work/headless.png" || fail "headless snapshot"
"$compare" --x11-window widgets_demo --compare "$work/headless.png" --tolerance 2 --pixel 90 45 40 170 70 ||
  fail "the window's screenshot differs from the headless snapshot after the click"
echo "PASS"
