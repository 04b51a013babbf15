#!/bin/bash
# The stereo deliverable's editor in au-host edit on a private Xvfb display, with a temporary home (HOME
# names an empty folder): a real click on the default
# skin's menu button opens the main menu; the pointer opens "Presets" and "MIDI Program Change", and a click
# on "Channel 1" saves the global settings at once with program-change channel 1; a click on a control's
# label opens that control's MIDI menu.
#   editor_menu_xvfb.sh AU_HOST BUNDLE
set -u
host=$1
bundle=$2
source "$(dirname "$0")/../../xvfb_session.sh"

home=$work/home
mkdir -p "$home"
export HOME=$home
settings="$home/Library/Preferences/Quorvane Audio/$(basename "$bundle" .component)/global.pref"

# The menu button's centre in the default skin (top right, 24 x 18 inside the 8-pixel margin).
width=$("$host" snapshot --plugin "$bundle" --out "$work/headless.png" 2>&1 |
  sed -n 's/^editor size: \([0-9]*\) x .*/\1/p')
[ -n "$width" ] || { echo "FAIL: no headless snapshot of the editor"; exit 1; }
button_x=$((width - 8 - 12))
button_y=$((8 + 9))

# A screen that holds the editor and three menu panels beside each other.
start_xvfb 1280x800x24
start_demo au-host "$host" edit --plugin "$bundle"
sleep 0.5

# The newest menu panel on the display; fails after 60 s without a new one.
panels=""
next_panel() {
  local found
  for _ in $(seq 600); do
    for found in $(xdotool search --name '^menu$' 2> /dev/null); do
      grep -qw "$found" <<< "$panels" || { panels="$panels $found"; panel=$found; return 0; }
    done
    sleep 0.1
  done
  fail "no new menu panel after $1"
}

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" "$button_x" "$button_y"
sleep 0.3
xdotool click 1
next_panel "the click on the menu button"
# Items are 20 pixels high and separators 9, below a 4-pixel border. The main menu begins with "Presets".
xdotool mousemove --window "$panel" 40 14
next_panel "the pointer on \"Presets\""
# Without presets: "(None)", a separator, "MIDI Program Change".
xdotool mousemove --window "$panel" 60 $((4 + 20 + 9 + 10))
next_panel "the pointer on \"MIDI Program Change\""
# "Disabled", "All Channels", "Channel 1".
[ -e "$settings" ] && grep -q 'programChangeChannel="1"' "$settings" && fail "channel 1 was set before the choice"
xdotool mousemove --window "$panel" 40 $((4 + 2 * 20 + 10))
sleep 0.3
xdotool click 1
for _ in $(seq 600); do [ -z "$(xdotool search --name '^menu$' 2> /dev/null)" ] && break; sleep 0.1; done
[ -z "$(xdotool search --name '^menu$' 2> /dev/null)" ] || fail "the menu stayed open after the choice"
# Saved at once, while the editor is still open.
for _ in $(seq 600); do grep -qs 'programChangeChannel="1"' "$settings" && break; sleep 0.1; done
grep -qs 'programChangeChannel="1"' "$settings" ||
  fail "the global settings hold $(grep -so 'programChangeChannel="[^"]*"' "$settings" || echo nothing), not channel 1"

# A click on a control's label opens its MIDI menu ("Show_dsp.input<N>_ControlSetup"): band 1's "Gain"
# label, below its knob (the fourth control of the row after the 24-pixel band header); Escape closes it.
label_x=$((8 + 24 + 3 * 68 + 34))
label_y=$((8 + 18 + 6 + 140 + 1 + 12 + 6 + 58 + 6 + 32 + 1 + 12 + 1 + 6))
xdotool mousemove --window "$window" "$label_x" "$label_y"
sleep 0.3
xdotool click 1
next_panel "the click on band 1's \"Gain\" label"
xdotool key Escape
for _ in $(seq 600); do [ -z "$(xdotool search --name '^menu$' 2> /dev/null)" ] && break; sleep 0.1; done
[ -z "$(xdotool search --name '^menu$' 2> /dev/null)" ] || fail "Escape did not close the control's menu"

xdotool windowclose "$window"
for _ in $(seq 600); do kill -0 "$demo_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2> /dev/null && fail "au-host did not end when its window was closed"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "au-host edit ended with status $status"
echo "PASS (main menu > Presets > MIDI Program Change > Channel 1 saved the global settings;" \
  "a label opened its control menu)"
