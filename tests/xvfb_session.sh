# Sourced by the Xvfb tests. Skips (exit 77) without Xvfb or xdotool; gives a work folder removed at exit,
# `fail MESSAGE` (prints the demo's log), `wait_until SECONDS COMMAND...` (polls until COMMAND succeeds;
# false when SECONDS pass first), `start_xvfb [SCREEN]` (a private display, exported as DISPLAY once it
# answers), `start_demo NAME COMMAND...` (runs the demo, waits for its "ready" line and sets `window` to
# the id of its window named NAME, once shown) and `wait_for_menu` (sets `menu` to the id of the visible
# menu window, empty when none opened). The waits' bounds are for a loaded machine: only a failing test
# reaches them.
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

wait_until() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# True once the display file is written or the display answers, or once the server has ended.
display_written() { [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2> /dev/null; }
display_answers() { xdotool getdisplaygeometry > /dev/null 2>&1 || ! kill -0 "$xvfb_pid" 2> /dev/null; }
xvfb_failed() { cat "$work/xvfb.log"; echo "FAIL: $*"; exit 1; }

start_xvfb() {
  # The display file goes first: until the new server writes its number, a file left by an earlier server
  # would name a display that is gone. No reset when the last client leaves, which would undo the key map
  # a test set up, and no auto-repeat, which a key held by a starved xdotool would set off.
  rm -f "$work/display"
  Xvfb -displayfd 5 -noreset -r -screen 0 "${1:-800x600x24}" -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 120 display_written
  [ -s "$work/display" ] || xvfb_failed "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_until 120 display_answers
  xdotool getdisplaygeometry > /dev/null 2>&1 || xvfb_failed "display $DISPLAY does not answer"
}

ready_or_ended() { grep -qs '^ready$' "$work/log" || ! kill -0 "$demo_pid" 2> /dev/null; }

start_demo() {
  local name=$1
  shift
  rm -f "$work/log"  # the last run's "ready" is not this one's
  "$@" > "$work/log" 2>&1 &
  demo_pid=$!
  wait_until 300 ready_or_ended
  if ! grep -qs '^ready$' "$work/log"; then
    kill -0 "$demo_pid" 2> /dev/null || { wait "$demo_pid"; fail "the demo ended with status $? before it came up"; }
    fail "the demo did not come up"
  fi
  window=$(xdotool search --sync --onlyvisible --name "^$name\$" | head -n 1)
  [ -n "$window" ] || fail "no window named $name"
}

wait_for_menu() {
  menu=
  wait_until 60 visible_menu || true
}
visible_menu() {
  menu=$(xdotool search --onlyvisible --name '^menu$' 2> /dev/null | head -n 1)
  [ -n "$menu" ]
}

# `start_wm`, after start_xvfb: Debian's openbox on the display (skips without it or xprop), returning once
# it manages the screen (it names itself on the root window's _NET_SUPPORTING_WM_CHECK). It ends with the
# display.
wm_manages() {
  local check
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2> /dev/null | sed -n 's/.*# \(0x[0-9a-f]*\)$/\1/p')
  [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2> /dev/null | grep -q '= "'
}

start_wm() {
  for tool in openbox xprop; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  mkdir -p "$work/wm"
  HOME=$work/wm XDG_CONFIG_HOME=$work/wm openbox --sm-disable > "$work/wm.log" 2>&1 &
  wait_until 120 wm_manages && return
  cat "$work/wm.log"
  echo "FAIL: the window manager did not start"
  exit 1
}
