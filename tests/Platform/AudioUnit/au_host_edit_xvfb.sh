#!/bin/bash
# au-host edit of the test unit with an editor on a private Xvfb display: the window's screenshot equals
# au-host snapshot's picture, a drag 40 px up on the editor with the real pointer (xdotool) prints a begin
# gesture, values and an end gesture of "Gain" (0.01 a pixel: 1 to 1.4), xdotool windowclose ends au-host
# with status 0, and the saved state holds the new gain (the snapshot of it shows its colour).
#   au_host_edit_xvfb.sh AU_HOST IMAGE_COMPARE BUNDLE
set -u
host=$1
compare=$2
bundle=$3
source "$(dirname "$0")/../../xvfb_session.sh"

"$host" snapshot --plugin "$bundle" --out "$work/headless.png" > "$work/headless.txt" 2>&1 ||
  { cat "$work/headless.txt"; echo "FAIL: the headless snapshot did not run"; exit 1; }

start_xvfb
start_demo au-host "$host" edit --plugin "$bundle" --save-state "$work/state"
grep -q '^editor size: 240 x 120$' "$work/log" || fail "no editor size"
sleep 0.5
"$compare" --x11-window au-host --compare "$work/headless.png" --tolerance 2 --pixel 120 60 51 128 204 ||
  fail "the window's screenshot differs from the headless snapshot"

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 120 80
sleep 0.3
xdotool mousedown 1
sleep 0.2
for y in 70 60 50 40; do
  xdotool mousemove --window "$window" 120 "$y"
  sleep 0.1
done
xdotool mouseup 1
for _ in $(seq 600); do grep -q '^end gesture "Gain"$' "$work/log" && break; sleep 0.1; done
grep -q '^begin gesture "Gain"$' "$work/log" || fail "no begin gesture"
grep -q '^value "Gain" ' "$work/log" || fail "no value"
grep -q '^end gesture "Gain"$' "$work/log" || fail "no end gesture"
last=$(grep '^value "Gain" ' "$work/log" | tail -n 1 | cut -d' ' -f3)
[ "$last" = "1.39999998" ] || fail "the drag ended at gain $last, not 1.4"

xdotool windowclose "$window"
for _ in $(seq 600); do kill -0 "$demo_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2> /dev/null && fail "au-host did not end when its window was closed"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "au-host edit ended with status $status"

"$host" snapshot --plugin "$bundle" --out "$work/loaded.png" --load-state "$work/state" > "$work/loaded.txt" 2>&1 ||
  { cat "$work/loaded.txt"; fail "the saved state does not load"; }
"$compare" --png "$work/loaded.png" --compare "$work/loaded.png" --pixel 120 60 51 179 204 ||
  fail "the saved state does not hold gain 1.4"
echo "PASS"
