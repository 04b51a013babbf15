#!/bin/bash
# One deliverable's editor in au-host edit on a private Xvfb display, "Bands" at 1: xdotool moves onto and
# clicks band 1's Mute switch and Reset Max button, the presets button and band 1's first slot button twice
# each (au-host prints their value events; the menus open), drags the band 1 gain knob 40 px down twice,
# checks that these controls are still drawn, and closes the window with windowclose; au-host printed
# begin gestures, values and end gestures of that parameter ending below 0 dB, and the saved state renders
# a 1 kHz sine (channel 1) lower by that value within 0.01 dB.
#   editor_xvfb.sh AU_HOST IMAGE_COMPARE BUNDLE GAIN_PARAMETER
set -u
host=$1
compare=$2
bundle=$3
gain=$4
source "$(dirname "$0")/../../xvfb_session.sh"
command -v python3 > /dev/null || { echo "SKIP: python3 is not installed"; exit 77; }

# The band 1 gain knob's centre in the default skin (first control of the row after Bypass, Mute, Solo).
knob_x=270
knob_y=271

"$host" snapshot --plugin "$bundle" --set "Bands=1" --out "$work/headless.png" > "$work/headless.txt" 2>&1 ||
  { cat "$work/headless.txt"; echo "FAIL: the headless snapshot did not run"; exit 1; }
# The knob's pointer at 0 dB (straight up) in the headless picture: the knob is where the drag starts. (The
# whole window is not compared with the snapshot: after 1.5 s without audio the plug-in core's idle refresh
# updates the meters and curves, which the snapshot's 500 ms on the manual clock never reach.)
"$compare" --png "$work/headless.png" --compare "$work/headless.png" --pixel "$knob_x" $((knob_y - 8)) 240 192 32 ||
  { echo "FAIL: no band 1 gain knob at ($knob_x, $knob_y)"; exit 1; }

# A screen that holds the widest editor.
start_xvfb 1280x800x24
start_demo au-host "$host" edit --plugin "$bundle" --set "Bands=1" --save-state "$work/state"
sleep 0.5

xdotool windowfocus --sync "$window"

# Each control type under the pointer, twice (the second click or press must count too): band 1's Mute
# switch (on, then off again), its Reset Max button, the presets button and band 1's first slot button
# (each opens a menu, closed with Escape).
click_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.3
}
wait_for() {
  for _ in $(seq 600); do [ "$(grep -c "$1" "$work/log")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "not $2 lines $1"
}
menu_at() {
  click_at "$1" "$2"
  for _ in $(seq 600); do [ -n "$(xdotool search --name '^menu$' 2> /dev/null)" ] && break; sleep 0.1; done
  [ -n "$(xdotool search --name '^menu$' 2> /dev/null)" ] || fail "no menu after the click at $1, $2 ($3)"
  xdotool key Escape
  for _ in $(seq 600); do [ -z "$(xdotool search --name '^menu$' 2> /dev/null)" ] && break; sleep 0.1; done
}
mute_x=134
# Reset Max: band 1's fifth control in the mono build, the tenth in the dual build, the seventh in stereo.
reset_column=6
case "$bundle" in
  *Mono*) reset_column=4 ;;
  *Dual*) reset_column=9 ;;
esac
reset_x=$((66 + 68 * reset_column))
click_at "$mute_x" "$knob_y"
wait_for '^value "B1 Mute" 1 ' 1
click_at "$mute_x" "$knob_y"
wait_for '^value "B1 Mute" 0 ' 1
click_at "$reset_x" "$knob_y"
click_at "$reset_x" "$knob_y"
wait_for '^value "B1 Reset Max" 1 ' 2
menu_at 20 17 "presets"
menu_at 20 17 "presets"
slot_x=$(( $(xdotool getwindowgeometry "$window" | sed -nE 's/.*Geometry: ([0-9]+)x.*/\1/p') - 8 - 172 + 42 ))
menu_at "$slot_x" 265 "slot 1"
menu_at "$slot_x" 265 "slot 1"

# The gain knob dragged down twice.
for _ in 1 2; do
  xdotool mousemove --window "$window" "$knob_x" "$knob_y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  for dy in 10 20 30 40; do
    xdotool mousemove --window "$window" "$knob_x" $((knob_y + dy))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.2
done
wait_for "^end gesture \"$gain\"\$" 2
[ "$(grep -c "^begin gesture \"$gain\"\$" "$work/log")" = 2 ] || fail "not two begin gestures of $gain"

# Still drawn: Mute off, the knob's pointer at its minimum (down to the left), the presets button's plate,
# the slot button's plate.
xdotool mousemove --window "$window" 400 120
sleep 0.3
"$compare" --x11-window au-host --tolerance 6 --pixel "$mute_x" "$knob_y" 44 50 56 \
  --pixel $((knob_x - 6)) $((knob_y + 6)) 240 192 32 --pixel 11 17 44 50 56 --pixel $((slot_x - 40)) 265 38 44 50 \
  > "$work/pixels.txt" 2>&1 || { cat "$work/pixels.txt"; fail "a control is not drawn after its use"; }
grep -q "^begin gesture \"$gain\"\$" "$work/log" || fail "no begin gesture of $gain"
grep -q "^value \"$gain\" " "$work/log" || fail "no value of $gain"
grep -q "^end gesture \"$gain\"\$" "$work/log" || fail "no end gesture of $gain"
last=$(grep "^value \"$gain\" " "$work/log" | tail -n 1)
value=$(echo "$last" | sed -E 's/^value "[^"]*" ([^ ]+) .*/\1/')
# The gain parameter runs linearly from -60 dB (0) to +60 dB (1).
expected=$(python3 -c "print(-60.0 + 120.0 * float('$value'))")
python3 -c "import sys; sys.exit(0 if $expected < 0 else 1)" || fail "the drag ended at $last, not below 0 dB"

xdotool windowclose "$window"
for _ in $(seq 600); do kill -0 "$demo_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$demo_pid" 2> /dev/null && fail "au-host did not end when its window was closed"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "au-host edit ended with status $status"

# A 1 kHz sine, 1 s at 48 kHz, on two channels (the mono build takes one).
channels=$(grep -q Mono <<< "$bundle" && echo 1 || echo 2)
python3 - "$work/sine.wav" "$channels" << 'PY'
import math, struct, sys
path, channels = sys.argv[1], int(sys.argv[2])
rate, frames = 48000, 48000
data = b"".join(struct.pack("<" + "f" * channels, *([0.5 * math.sin(2 * math.pi * 1000 * i / rate)] * channels))
                for i in range(frames))
fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * 4 * channels, 4 * channels, 32)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(path, "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
"$host" render --plugin "$bundle" --in "$work/sine.wav" --out "$work/state.wav" --load-state "$work/state" \
  > "$work/render.txt" 2>&1 || { cat "$work/render.txt"; fail "the saved state does not render"; }
"$host" render --plugin "$bundle" --in "$work/sine.wav" --out "$work/unity.wav" --set "Bands=1" \
  > "$work/render.txt" 2>&1 || { cat "$work/render.txt"; fail "the unity render failed"; }
# The level of channel 1 over the second half of each file.
level() {
  python3 - "$1" << 'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
channels = struct.unpack_from("<H", data, 22)[0]
at = data.find(b"data") + 8
samples = struct.unpack_from("<%df" % ((len(data) - at) // 4), data, at)[0::channels]
half = samples[len(samples) // 2:]
print(10 * math.log10(sum(s * s for s in half) / len(half)))
PY
}
difference=$(python3 -c "print($(level "$work/state.wav") - $(level "$work/unity.wav"))")
python3 -c "import sys; sys.exit(0 if abs($difference - $expected) <= 0.01 else 1)" ||
  fail "the saved state renders $difference dB against unity, the drag set $expected dB"
echo "PASS ($gain $expected dB, rendered $difference dB)"
