#!/bin/bash
# A global skin's WINDOWs of several sizes, each at a place of its own, in the stereo deliverable's editor
# (au-host edit) on a private Xvfb display with a window manager (openbox). The editor is started RUNS
# times; each time every WINDOW is mapped at its size and its place (xwininfo), not at a size the window
# manager took while the window was still unsized. Then a skin whose script is stopped: its box stands on
# the editor (transient for it, centred on it, moving with it).
#   skin_windows_wm_xvfb.sh AU_HOST BUNDLE RUNS
set -u
host=$1
bundle=$2
runs=$3
source "$(dirname "$0")/../../xvfb_session.sh"
command -v xwininfo > /dev/null || { echo "SKIP: xwininfo is not installed"; exit 77; }

home=$work/home
export HOME=$home
preferences="$home/Library/Preferences/Quorvane Audio/$(basename "$bundle" .component)"
mkdir -p "$preferences" "$work/skins"
# title width height x y
windows=("W0 220 60 30 40" "W1 400 300 300 120" "W2 90 500 700 60")
{
  echo "<SKIN width='240' height='60' background_color='#30405A'>"
  for entry in "${windows[@]}"; do
    read -r title width height x y <<< "$entry"
    echo "<WINDOW visible='true' title='$title' width='$width' height='$height' h_position='$x' v_position='$y'/>"
  done
  echo "</SKIN>"
} > "$work/skins/windows.xml"
echo "<GlobalSettings version=\"4\" skinFile=\"$work/skins/windows.xml\" outputRefreshRate=\"50\"" \
  "programChangeChannel=\"-1\"><inputCCSettings/><outputCCSettings/></GlobalSettings>" > "$preferences/global.pref"

# "WxH+X+Y" of the viewable window titled $1, empty while there is none.
geometry() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null); do
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
      /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} /Map State: IsViewable/ {v = 1}
      END {if (v) printf "%sx%s+%s+%s\n", w, h, x, y}'
  done | head -n 1
}

start_xvfb
start_wm
for run in $(seq "$runs"); do
  start_demo au-host "$host" edit --plugin "$bundle"
  for entry in "${windows[@]}"; do
    read -r title width height x y <<< "$entry"
    want="${width}x${height}+${x}+${y}"
    seen=
    # Each window is waited for until it shows its size and place (the bound is for a loaded machine: only a
    # window that stays elsewhere reaches it).
    for _ in $(seq 600); do
      seen=$(geometry "$title")
      [ "$seen" = "$want" ] && break
      sleep 0.1
    done
    [ "$seen" = "$want" ] || fail "run $run: window $title is at '${seen:-not mapped}', not at $want"
  done
  kill "$demo_pid"
  wait "$demo_pid" 2> /dev/null
  demo_pid=
done

# A skin whose timer script runs on for ever: the box that says the run was stopped stands on the editor,
# transient for its window and centred on it.
echo "<SKIN width='600' height='400' background_color='#30405A'><TIMER id='t' refresh_time_ms='50'/>"\
"<ACTION type='Script' id='spin' script='for (;;) {}'/><ACTION_TRIGGER action_id='spin' event_id='t.elapsed'/>"\
"</SKIN>" > "$work/skins/spin.xml"
sed -i "s|$work/skins/windows.xml|$work/skins/spin.xml|" "$preferences/global.pref"
start_demo au-host "$host" edit --plugin "$bundle"
box=
for _ in $(seq 600); do
  box=$(xdotool search --onlyvisible --name '^CVML' 2> /dev/null | head -n 1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no box said that the script was stopped"
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$window")\$" ||
  fail "the box is not transient for the editor: $(xprop -id "$box" WM_TRANSIENT_FOR)"
centre() { geometry_of "$1" | awk -F'[x+]' '{printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2}'; }
geometry_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
  /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {printf "%sx%s+%s+%s\n", w, h, x, y}'; }
# Waits until the box's centre is the editor's, within a pixel; the window manager may place the editor after
# the box was centred on it, and the box then follows.
centred() {
  local bx by ex ey
  for _ in $(seq 600); do
    read -r bx by <<< "$(centre "$box")"
    read -r ex ey <<< "$(centre "$window")"
    [ $((bx - ex)) -ge -1 ] && [ $((bx - ex)) -le 1 ] && [ $((by - ey)) -ge -1 ] && [ $((by - ey)) -le 1 ] && return
    sleep 0.1
  done
  fail "$1: the box's centre $bx,$by is not the editor's $ex,$ey"
}
centred "opened"
# The user moves the editor while the box is up: the box moves with it.
read -r ex ey <<< "$(centre "$window")"
xdotool windowmove "$window" 150 100
for _ in $(seq 600); do
  [ "$(centre "$window")" != "$ex $ey" ] && break
  sleep 0.1
done
[ "$(centre "$window")" != "$ex $ey" ] || fail "the window manager did not move the editor"
centred "the editor moved"
echo "PASS ($runs runs, ${#windows[@]} windows each at their size and place under openbox; the stopped" \
  "script's box on the editor, and with it when it moves)"
