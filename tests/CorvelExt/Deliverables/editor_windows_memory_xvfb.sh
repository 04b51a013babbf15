#!/bin/bash
# A global skin that opens sixty large windows in the stereo deliverable's editor, in au-host edit on a
# private Xvfb display with a temporary home. Two skins: windows of 8192 x 8192 pixels by their elements, and
# windows sized only when the 8192 x 8192 sub-skins they hold load, after the build. Each time the host's peak
# resident memory (VmHWM), read once it holds, stays under the bound (MiB). The skins do not show their
# warnings (the windows refused), so no message box waits for an answer. Then a skin whose TIMER script grows
# its three small windows: on the display the timer fires as it does headless, and the windows reach 500 x 300.
#   editor_windows_memory_xvfb.sh AU_HOST BUNDLE BOUND_MIB
set -u
host=$1
bundle=$2
bound=$3
source "$(dirname "$0")/../../xvfb_session.sh"

home=$work/home
export HOME=$home
preferences="$home/Library/Preferences/Quorvane Audio/$(basename "$bundle" .component)"
mkdir -p "$preferences" "$work/skins"
echo "<SKIN width='8192' height='8192'/>" > "$work/skins/big.xml"

write_skin() {
  local kind=$1 i
  {
    echo "<SKIN width='240' height='60' background_color='#30405A' show_warnings='false'>"
    for i in $(seq 60); do
      case $kind in
        elements) echo "<WINDOW visible='true' width='8192' height='8192'/>" ;;
        subskins) echo "<CVML_WINDOW visible='true' src='big.xml'/>" ;;
      esac
    done
    echo "</SKIN>"
  } > "$work/skins/$kind.xml"
}

start_xvfb
for kind in elements subskins; do
  write_skin "$kind"
  echo "<GlobalSettings version=\"4\" skinFile=\"$work/skins/$kind.xml\" outputRefreshRate=\"50\"" \
    "programChangeChannel=\"-1\"><inputCCSettings/><outputCCSettings/></GlobalSettings>" > "$preferences/global.pref"
  start_demo au-host "$host" edit --plugin "$bundle"
  grep -q '^editor size: 240 x 60$' "$work/log" || fail "the editor does not show the skin ($kind)"
  # Drawing a window of 8192 x 8192 pixels takes seconds: the peak is read once it has held for 2 s (at most
  # 90 s), and fails as soon as it passes the bound.
  peak=0
  steady=0
  for _ in $(seq 180); do
    sleep 0.5
    now=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$demo_pid/status")
    [ -n "$now" ] || fail "no peak memory of au-host ($kind)"
    now=$((now / 1024))
    [ "$now" -lt "$bound" ] || fail "au-host peaked at $now MiB or more, not under $bound MiB ($kind)"
    if [ "$now" = "$peak" ]; then steady=$((steady + 1)); else steady=0; fi
    peak=$now
    [ "$steady" -ge 4 ] && break
  done
  echo "$kind: au-host peaked at $peak MiB"
  kill "$demo_pid"
  wait "$demo_pid" 2> /dev/null
  demo_pid=
done

{
  echo "<SKIN width='240' height='60' background_color='#30405A'>"
  for i in 0 1 2; do echo "<WINDOW id='w$i' visible='true' width='16' height='16' title='W$i'/>"; done
  echo "<TIMER id='t' refresh_time_ms='200'/>"
  echo "<ACTION type='Script' id='grow' requires='w0.content.width;w0.content.height;w1.content.width;"\
"w1.content.height;w2.content.width;w2.content.height' script='w0.content.width = 500; w0.content.height = 300;"\
" w1.content.width = 500; w1.content.height = 300; w2.content.width = 500; w2.content.height = 300;'/>"
  echo "<ACTION_TRIGGER action_id='grow' event_id='t.elapsed'/>"
  echo "</SKIN>"
} > "$work/skins/timer.xml"
echo "<GlobalSettings version=\"4\" skinFile=\"$work/skins/timer.xml\" outputRefreshRate=\"50\"" \
  "programChangeChannel=\"-1\"><inputCCSettings/><outputCCSettings/></GlobalSettings>" > "$preferences/global.pref"
start_demo au-host "$host" edit --plugin "$bundle"
grown=0
for _ in $(seq 600); do
  grown=0
  for i in 0 1 2; do
    id=$(xdotool search --name "^W$i\$" 2> /dev/null | head -n 1)
    [ -n "$id" ] && xdotool getwindowgeometry "$id" | grep -q 'Geometry: 500x300$' && grown=$((grown + 1))
  done
  [ "$grown" = 3 ] && break
  sleep 0.1
done
[ "$grown" = 3 ] || fail "the skin's timer did not grow its windows (only $grown of 3 at 500 x 300)"
echo "PASS (peaks under $bound MiB; the skin's timer ran)"
