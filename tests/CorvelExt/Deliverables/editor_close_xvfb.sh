#!/bin/bash
# A deliverable's editor in au-host edit on a private Xvfb display, its window closed from outside (xdotool
# windowclose): twice right after it came up, while it still draws its first pictures, and, with "menus",
# while the main menu, the About box or the presets' Load panel it opened is up. Each time au-host ends
# at once with status 0 (the menu, box or window closed with the editor) and no X error was logged (nothing
# was drawn into the destroyed window). The editor's window, made without the resizable style, declares its
# size as both its least and its largest to the window manager (WM_NORMAL_HINTS).
#   editor_close_xvfb.sh AU_HOST BUNDLE [menus]
set -u
host=$1
bundle=$2
menus=${3:-}
source "$(dirname "$0")/../../xvfb_session.sh"
command -v xprop > /dev/null || { echo "SKIP: xprop is not installed"; exit 77; }

home=$work/home
mkdir -p "$home"
export HOME=$home

start_xvfb 1280x800x24

visible() { xdotool search --onlyvisible --name '.*' 2> /dev/null | wc -l; }

# Closes the editor's window from outside; au-host must end (within 60 s on a loaded machine), with status 0 and no X error.
close_editor() {
  xdotool windowclose "$window"
  for _ in $(seq 600); do kill -0 "$demo_pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$demo_pid" 2> /dev/null && fail "au-host still runs 60 s after its window was closed ($1)"
  wait "$demo_pid"
  status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "au-host ended with status $status ($1)"
  grep -q "X error" "$work/log" && fail "X errors were logged ($1)"
}

for run in 1 2; do
  start_demo au-host "$host" edit --plugin "$bundle"
  close_editor "at once, run $run"
done

size=$(sed -n 's/^editor size: \([0-9]*\) x \([0-9]*\)$/\1 by \2/p' "$work/log")
[ -n "$size" ] || fail "no editor size"

if [ "$menus" = menus ]; then
  # Menu items are 20 pixels high and separators 9, below a 4-pixel border. The main menu (the menu button,
  # 20 pixels from the right) has "About" centred 239 pixels from its top; the presets menu (the presets
  # button at 20, 17) has "Load..." at 72, which opens a file panel.
  for what in "main -" "main 239" "presets 72"; do
    read -r button item <<< "$what"
    start_demo au-host "$host" edit --plugin "$bundle"
    if [ "$item" = - ]; then
      hints=$(xprop -id "$window" WM_NORMAL_HINTS)
      grep -q "minimum size: $size\$" <<< "$hints" && grep -q "maximum size: $size\$" <<< "$hints" ||
        fail "the editor's window does not hold its size ($size): $hints"
    fi
    before=$(visible)
    x=20
    [ "$button" = main ] && x=$(($(xdotool getwindowgeometry "$window" | sed -nE 's/.*Geometry: ([0-9]+)x.*/\1/p') - 20))
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" "$x" 17
    sleep 0.3
    xdotool click 1
    wait_for_menu
    [ -n "$menu" ] || fail "the $button menu did not open"
    shown="the $button menu"
    if [ "$item" != - ]; then
      xdotool mousemove --window "$menu" 40 "$item"
      sleep 0.3
      xdotool click 1
      for _ in $(seq 600); do
        [ -z "$(xdotool search --onlyvisible --name '^menu$' 2> /dev/null)" ] && [ "$(visible)" -gt "$before" ] && break
        sleep 0.1
      done
      [ "$(visible)" -gt "$before" ] || fail "no window after the item at $item of the $button menu"
      shown="the window of the item at $item of the $button menu"
    fi
    close_editor "with $shown up"
  done
fi
echo "PASS (closed at once twice${menus:+, and with the main menu, the About box and a file panel up})"
