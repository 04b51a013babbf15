#!/bin/bash
# Drives widgets_demo on a private Xvfb display: an xdotool click on the toggle flips it, and the window's
# screenshot then equals the headless snapshot (which clicks the toggle by script).
#   widgets_demo_xvfb.sh WIDGETS_DEMO IMAGE_COMPARE
set -u
demo=$1
compare=$2
source "$(dirname "$0")/../xvfb_session.sh"

start_xvfb
start_demo widgets_demo "$demo"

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
