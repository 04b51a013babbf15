#!/bin/bash
# Drives appkit_demo on a private Xvfb display with xdotool: a click, a double click, a wheel step and a key
# on the second view; pop-up menus on the first view picked with the pointer and with keys, and dismissed
# with Escape and with a click outside; then compares the window's screenshot with the headless snapshot
# of the same state.
#   appkit_demo_xvfb.sh APPKIT_DEMO IMAGE_COMPARE
set -u
demo=$1
compare=$2
source "$(dirname "$0")/../../xvfb_session.sh"

start_xvfb
start_demo appkit_demo "$demo"

# The second view spans x 140..239 and (from the top) y 20..99; its centre is (190, 59).
xdotool mousemove --window "$window" 190 59
sleep 0.3
xdotool click 1
sleep 0.8
xdotool click --repeat 2 --delay 60 1
sleep 0.8
xdotool click 4
xdotool windowfocus --sync "$window"
xdotool key a
sleep 0.8

# The first view's centre is (70, 59). Its menu opens with its top-left corner at the pointer: items 20
# high from 4 below it ("Blue", "Green", a separator, "Orange", "Red", "More" with "Reset"). Each step waits
# for the pop-up to show or for the demo's answer.
menu() {
  xdotool mousemove --window "$window" 70 59
  sleep 0.2
  xdotool click 3
  for _ in $(seq 600); do xdotool search --onlyvisible --name '^menu$' > /dev/null 2>&1 && break; sleep 0.1; done
  xdotool search --onlyvisible --name '^menu$' > /dev/null 2>&1 || fail "no pop-up menu"
}
answered() {  # waits for the Nth "view 1 menu:" line
  for _ in $(seq 600); do [ "$(grep -c '^view 1 menu:' "$work/log")" -ge "$1" ] && return; sleep 0.1; done
  fail "the menu did not close"
}
menu
xdotool mousemove --window "$window" 110 93  # over "Green"
sleep 0.2
xdotool click 1
answered 1
menu
xdotool key Escape
answered 2
menu
xdotool mousemove --window "$window" 370 110  # outside the menu, inside the window
sleep 0.2
xdotool click 1
answered 3
menu
xdotool key Down Down Down Return  # "Blue", "Green", over the separator to "Orange"
answered 4
menu
xdotool key Up Right Return  # up from nothing to "More", into it, "Reset"
answered 5
sleep 0.5

expect() { grep -qxF "$1" "$work/log" || fail "missing log line: $1"; }
expect 'view 1 menu: 1'
expect 'view 1 menu: 3'
expect 'view 1 menu: 100'
[ "$(grep -c '^view 1 menu: none$' "$work/log")" = 2 ] || fail "two dismissed menus expected"
[ "$(grep -c '^view 1 mouseDown:' "$work/log")" = 0 ] || fail "the click outside the menu reached the window"
expect 'view 2 mouseDown: at (50, 40) clickCount 1'
expect 'view 2 mouseUp: at (50, 40) clickCount 1'
expect 'view 2 mouseDown: at (50, 40) clickCount 2'
expect 'view 2 scrollWheel: deltaY +1'
expect 'view 2 keyDown: "a"'
[ "$(grep -c 'mouseDown:' "$work/log")" = 3 ] || fail "three mouse downs expected"

# Clicked three times the view is red, as in the headless snapshot after one click.
"$demo" --out "$work/headless.png" --click 2 || fail "headless snapshot"
"$compare" --x11-window appkit_demo --compare "$work/headless.png" --pixel 190 59 216 38 51 ||
  fail "the window's screenshot differs from the headless snapshot"
echo "PASS"
