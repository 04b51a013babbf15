#!/bin/bash
# Shows the picture fixture skin with skin_snapshot --show on a private Xvfb display: the window's screenshot
# equals the checked-in headless reference, and an xdotool Control-click on the background runs the skin's
# right-click action (its message box opens).
#   skin_snapshot_xvfb.sh SKIN_SNAPSHOT IMAGE_COMPARE SKINS_FOLDER
set -u
snapshot=$1
compare=$2
skins=$3
source "$(dirname "$0")/../../xvfb_session.sh"

start_xvfb
start_demo skin_snapshot "$snapshot" "$skins/picture.xml" "$work/shown.png" --show

sleep 0.5
"$compare" --x11-window skin_snapshot --compare "$skins/picture.png" --tolerance 2 \
  --pixel 5 5 200 60 40 --pixel 90 65 30 160 80 --pixel 150 95 250 220 60 ||
  fail "the window's screenshot differs from the headless reference"

# A plain click does nothing; a Control-click shows the action's message box, a second visible window.
visible() { xdotool search --onlyvisible --name '' | wc -l; }
before=$(visible)
xdotool mousemove --window "$window" 20 20
sleep 0.3
xdotool click 1
sleep 0.8
[ "$(visible)" = "$before" ] || fail "a plain click opened a window"
xdotool keydown ctrl click 1 keyup ctrl
for _ in $(seq 600); do [ "$(visible)" -gt "$before" ] && break; sleep 0.1; done
[ "$(visible)" -gt "$before" ] || fail "the Control-click did not run the right-click action (no message box)"
echo "PASS"
