# Sourced by the Xvfb tests. Skips (exit 77) without Xvfb or xdotool; gives a work folder removed at exit,
# `fail MESSAGE` (prints the demo's log), `start_xvfb` (a private display, exported as DISPLAY) and
# `start_demo NAME COMMAND...` (runs the demo, waits for its "ready" line and sets `window` to the id of
# its window named NAME), `wait_for_menu` (sets `menu` to the id of the visible menu window, empty when none
# opened within 5 s).
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- demo log"; cat "$work/log"; exit 1; }

start_xvfb() {
  Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
}

start_demo() {
  local name=$1
  shift
  "$@" > "$work/log" 2>&1 &
  demo_pid=$!
  for _ in $(seq 200); do grep -q '^ready$' "$work/log" && break; sleep 0.1; done
  grep -q '^ready$' "$work/log" || fail "the demo did not come up"
  window=$(xdotool search --sync --name "^$name\$" | head -n 1)
  [ -n "$window" ] || fail "no window named $name"
}

wait_for_menu() {
  menu=
  for _ in $(seq 50); do
    menu=$(xdotool search --onlyvisible --name '^menu$' 2> /dev/null | head -n 1)
    [ -n "$menu" ] && return
    sleep 0.1
  done
}

# `start_wm`, after start_xvfb: Debian's openbox on the display (skips without it or xprop), returning once
# it manages the screen (it names itself on the root window's _NET_SUPPORTING_WM_CHECK). It ends with the
# display.
start_wm() {
  for tool in openbox xprop; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  mkdir -p "$work/wm"
  HOME=$work/wm XDG_CONFIG_HOME=$work/wm openbox --sm-disable > "$work/wm.log" 2>&1 &
  local check=
  for _ in $(seq 1200); do  # a bound for a loaded machine
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2> /dev/null | sed -n 's/.*# \(0x[0-9a-f]*\)$/\1/p')
    [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2> /dev/null | grep -q '= "' && return
    sleep 0.1
  done
  cat "$work/wm.log"
  echo "FAIL: the window manager did not start"
  exit 1
}
