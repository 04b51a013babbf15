#!/bin/bash
# The stereo deliverable's editor in au-host edit on a private Xvfb display, with a temporary home: band 1's
# "Gain" label opens its MIDI menu, "Control Settings..." the control setup window. In each of the window's
# fields (channel, CC) a real click, a typed digit and Return end the edit with the window open, and Escape
# then closes the window from inside the field; au-host runs on, the window opens again, closing the
# editor ends au-host with status 0, and the saved state holds the typed channel and CC number.
#   control_setup_keys_xvfb.sh AU_HOST BUNDLE
set -u
host=$1
bundle=$2
source "$(dirname "$0")/../../xvfb_session.sh"

home=$work/home
mkdir -p "$home"
export HOME=$home

# Band 1's "Gain" label in the default skin (as in editor_menu_xvfb.sh).
label_x=$((8 + 24 + 3 * 68 + 34))
label_y=$((8 + 18 + 6 + 140 + 1 + 12 + 6 + 58 + 6 + 32 + 1 + 12 + 1 + 6))
# The control's menu: "MIDI Learn", "MIDI Unlearn", "Enable Automation", "Control Settings...", items of 20
# pixels below a 4-pixel border.
settings_item_y=$((4 + 3 * 20 + 10))
# The setup window of an input control: 10-pixel margins, a header row of two bold lines, then the row of
# controls; the channel and CC fields (30 x 20) are the second and third columns.
channel_x=84
cc_x=140
field_y=52
setup_name='^"B1 Gain" - MIDI & Automation Setttings$'

start_xvfb
start_demo au-host "$host" edit --plugin "$bundle" --save-state "$work/state"
sleep 0.5
xdotool windowfocus --sync "$window"

alive() { kill -0 "$demo_pid" 2> /dev/null || fail "au-host ended ($1)"; }
setup_window() { xdotool search --name "$setup_name" 2> /dev/null | head -n 1; }

open_setup() {
  xdotool mousemove --window "$window" "$label_x" "$label_y"
  sleep 0.3
  xdotool click 1
  local panel=
  for _ in $(seq 600); do panel=$(xdotool search --name '^menu$' 2> /dev/null | head -n 1); [ -n "$panel" ] && break; sleep 0.1; done
  [ -n "$panel" ] || fail "no menu after the click on band 1's \"Gain\" label"
  xdotool mousemove --window "$panel" 40 "$settings_item_y"
  sleep 0.3
  xdotool click 1
  setup=
  for _ in $(seq 600); do setup=$(setup_window); [ -n "$setup" ] && break; sleep 0.1; done
  [ -n "$setup" ] || fail "no control setup window after \"Control Settings...\""
  # The keyboard focus, as a window manager gives it to a new window.
  xdotool windowfocus --sync "$setup"
  sleep 0.3
}

for field in channel:$channel_x cc:$cc_x; do
  name=${field%%:*}
  x=${field##*:}
  open_setup
  xdotool mousemove --window "$setup" "$x" "$field_y"
  sleep 0.2
  xdotool click 1
  sleep 0.2
  xdotool type --delay 100 5
  xdotool key Return
  sleep 0.5
  alive "Return in the $name field"
  [ -n "$(setup_window)" ] || fail "Return in the $name field closed the window"
  xdotool key Escape
  for _ in $(seq 600); do [ -z "$(setup_window)" ] && break; sleep 0.1; done
  [ -z "$(setup_window)" ] || fail "Escape in the $name field left the window open"
  sleep 0.5
  alive "Escape in the $name field"
done

xdotool windowclose "$window"
for _ in $(seq 600); do kill -0 "$demo_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2> /dev/null && fail "au-host did not end when its window was closed"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "au-host edit ended with status $status"
grep -q "Sanitizer" "$work/log" && fail "the sanitizers reported a fault"
# Channel 0 became "05", the CC number N became "N5".
grep -aq 'channel="5" version="[0-9]*" number="[0-9]*5"' "$work/state" ||
  fail "the state holds no setting of the typed channel and CC number"
echo "PASS (Return then Escape in the channel and CC fields of the control setup window)"
