#!/bin/bash
# A global skin's WINDOWs of several sizes, each at a place of its own, in the stereo deliverable's editor
# (au-host edit) on a private Xvfb display with a window manager (openbox). The editor is started RUNS
# times; each time every WINDOW is mapped at its size and its place (xwininfo), not at a size the window
# manager took while the window was still unsized.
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
echo "PASS ($runs runs, ${#windows[@]} windows each at their size and place under openbox)"
