#!/bin/bash
# Shows the parameter controls fixture skin with skin_snapshot --show on a private Xvfb display and drags its
# knob 30 pixels up with the real pointer (xdotool): gain reaches 12 as in the headless drag, and the window's
# screenshot equals the headless picture after the same pointer moves (frame 10 of the strip).
#   skin_snapshot_knob_xvfb.sh SKIN_SNAPSHOT IMAGE_COMPARE SKINS_FOLDER
set -u
snapshot=$1
compare=$2
skins=$3/paramcontrols
source "$(dirname "$0")/../../xvfb_session.sh"

# The same moves replayed headless give the picture to compare with.
moves="50 45 40 35 30 25"
{
  echo "move 60 55"
  echo "down 60 55"
  for y in $moves; do echo "move 60 $y"; done
  echo "up 60 25"
} > "$work/drag.txt"
"$snapshot" "$skins/paramcontrols.xml" "$work/headless.png" --events "$work/drag.txt" --print gain > "$work/headless.txt" 2>&1 ||
  { cat "$work/headless.txt"; echo "FAIL: the headless drag did not run"; exit 1; }
grep -q '^gain 12 "12.0"$' "$work/headless.txt" || { cat "$work/headless.txt"; echo "FAIL: headless gain"; exit 1; }

start_xvfb
start_demo skin_snapshot "$snapshot" "$skins/paramcontrols.xml" "$work/shown.png" --show --print gain
grep -q '^gain -6 "-6.0"$' "$work/log" || fail "gain does not start at -6"

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 60 55
sleep 0.3
xdotool mousedown 1
sleep 0.2
for y in $moves; do
  xdotool mousemove --window "$window" 60 "$y"
  sleep 0.1
done
xdotool mouseup 1
for _ in $(seq 600); do grep -q '^gain 12 "12.0"$' "$work/log" && break; sleep 0.1; done
grep -q '^gain 12 "12.0"$' "$work/log" || fail "the drag did not take gain to 12"

sleep 0.5
"$compare" --x11-window skin_snapshot --compare "$work/headless.png" --tolerance 2 --pixel 41 36 240 60 40 ||
  fail "the window's screenshot differs from the headless drag's picture"
echo "PASS"
