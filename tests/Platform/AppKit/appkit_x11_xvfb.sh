#!/bin/bash
# Drives appkit_x11_probe on a private Xvfb display with xdotool (and xclip): one part per run.
#   appkit_x11_xvfb.sh PROBE PART
# clipboard: text copied in a field reaches xclip through the CLIPBOARD selection (as UTF8_STRING and as
#            STRING), and xclip's text is pasted into the field.
# close: a drag, then the window destroyed from outside at once, ten times: the process lives and ends well,
#        and nothing was drawn into the destroyed window (no X error logged).
# hints: a window without the resizable style declares its size as its least and largest (WM_NORMAL_HINTS).
# keys: Return presses the default button from a text field, Tab and Shift-Tab move between the fields,
#       Control-A/C/V/X edit the focused one, Escape typed in a field reaches the window.
# modal: clicks and keys on another window while a modal panel is up reach nothing, then or later.
# tooltip: hovering over the rectangle shows a tool-tip window; leaving it hides the window.
# menu: a menu of 200 items on a screen of 600 rows fits the screen; the wheel scrolls it to the last item,
#       which a click chooses.
# names: a message box's window is named by its headline (WM_NAME and _NET_WM_NAME), non-Latin text
#        too; it stands centred on its owner and moves with it.
# typing: non-Latin text typed into a text field and into the save panel's name arrives as UTF-8, with
#         the host's locale C and with a UTF-8 locale; the arrows, Home, End, BackSpace and Delete edit the
#         name at its caret.
set -u
probe=$1
part=$2
source "$(dirname "$0")/../../xvfb_session.sh"
start_xvfb

# Waits for the probe to end; its status in $status.
finish() {
  status=
  wait_until 120 probe_ended || fail "the probe did not end"
  wait "$demo_pid"
  status=$?
  demo_pid=
}
probe_ended() { ! kill -0 "$demo_pid" 2> /dev/null; }
expect() { grep -qxF -- "$1" "$work/log" || fail "missing log line: $1"; }
# A display of its own for the next run (its keyboard map as the X server starts it).
fresh_display() {
  kill "$xvfb_pid" 2> /dev/null
  wait "$xvfb_pid" 2> /dev/null
  start_xvfb
}

case "$part" in
clipboard)
  command -v xclip > /dev/null || { echo "SKIP: xclip is not installed"; exit 77; }
  text='Lautstärke Жλ中 العربية'
  start_demo probe "$probe" field "$text"
  xdotool windowfocus --sync "$window"
  xdotool key --delay 100 ctrl+a ctrl+c
  sleep 0.3
  read_clipboard() { timeout 5 xclip -o -selection clipboard "$@"; }
  [ "$(read_clipboard)" = "$text" ] || fail "xclip read: $(read_clipboard)"
  read_clipboard -t TARGETS | grep -qx UTF8_STRING || fail "no UTF8_STRING among the targets"
  latin1=$(read_clipboard -t STRING | iconv -f ISO-8859-1 -t UTF-8)
  [ "$latin1" = "Lautstärke ??? ???????" ] || fail "STRING read: $latin1"
  pasted='Einfügen 粘贴 Вставка لصق'
  printf '%s' "$pasted" | xclip -i -selection clipboard 2> /dev/null  # serves until the display ends
  xdotool key --delay 100 ctrl+a ctrl+v
  xdotool mousemove --window "$window" 345 97 click 1  # OK
  finish
  expect "ok: $pasted"
  ;;
close)
  for run in $(seq 10); do
    start_demo probe "$probe" redraw
    xdotool mousemove --window "$window" 100 100 mousedown 1 mousemove --window "$window" 140 90 \
      mousemove --window "$window" 180 80 mouseup 1 windowclose "$window"
    finish
    [ "$status" = 0 ] || fail "run $run: the process ended with status $status"
    expect closed
    expect lived
    grep -q "X Error" "$work/log" && fail "run $run: an X error reached Xlib's default handler"
    grep -q "X error" "$work/log" && fail "run $run: drawn into the destroyed window"
  done
  ;;
hints)
  command -v xprop > /dev/null || { echo "SKIP: xprop is not installed"; exit 77; }
  start_demo probe "$probe" redraw
  hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  grep -q "minimum size: 400 by 300$" <<< "$hints" && grep -q "maximum size: 400 by 300$" <<< "$hints" ||
    fail "the window without the resizable style does not hold its size: $hints"
  xdotool windowclose "$window"
  finish
  ;;
names)
  # A message box takes its headline as its window's name, WM_NAME and _NET_WM_NAME (UTF-8), non-Latin too.
  command -v xprop > /dev/null || { echo "SKIP: xprop is not installed"; exit 77; }
  title='Fehler beim Laden Ошибка 错误'
  "$probe" alert "$title" > "$work/log" 2>&1 &
  demo_pid=$!
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Fehler beim Laden' 2> /dev/null | head -n 1)  # the Latin part
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window is named by the box's headline"
  names=$(LC_ALL=C.UTF-8 xprop -id "$window" WM_NAME _NET_WM_NAME)
  grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$title\"" <<< "$names" || fail "no UTF-8 name: $names"
  grep -qxF "WM_NAME(COMPOUND_TEXT) = \"$title\"" <<< "$names" || fail "no WM_NAME: $names"
  # It stands on the window it was opened for: transient for it, centred on it.
  owner=$(xdotool search --onlyvisible --name '^owner$' | head -n 1)
  [ -n "$owner" ] || fail "no owner window"
  xprop -id "$window" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$owner")\$" ||
    fail "the box is not transient for its owner: $(xprop -id "$window" WM_TRANSIENT_FOR)"
  centre() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {printf "%d %d\n", x + w / 2, y + h / 2}'; }
  centred() {
    local bx by ox oy
    for _ in $(seq 600); do
      read -r bx by <<< "$(centre "$window")"
      read -r ox oy <<< "$(centre "$owner")"
      [ $((bx - ox)) -ge -1 ] && [ $((bx - ox)) -le 1 ] && [ $((by - oy)) -ge -1 ] && [ $((by - oy)) -le 1 ] &&
        return
      sleep 0.1
    done
    fail "$1: the box's centre $bx,$by is not the owner's $ox,$oy"
  }
  centred "opened"
  # The owner is moved while the box is up: the box moves with it.
  read -r ox oy <<< "$(centre "$owner")"
  xdotool windowmove --sync "$owner" 250 180
  [ "$(centre "$owner")" != "$ox $oy" ] || fail "the owner did not move"
  centred "the owner moved"
  xdotool windowfocus --sync "$window" key Return
  finish
  expect answered
  ;;
typing)
  text='Lautstärke Жλ中 العربية'
  for locale in C de_DE.UTF-8; do
    fresh_display
    "$probe" bind "$text" || fail "cannot bind the text's characters to keys"
    LC_ALL=$locale start_demo probe "$probe" --locale field
    xdotool windowfocus --sync "$window"
    xdotool type --delay 100 "$text"
    xdotool mousemove --window "$window" 345 97 click 1  # OK
    finish
    expect "ok: $text"
    mkdir -p "$work/presets"
    fresh_display
    "$probe" bind "$text" || fail "cannot bind the text's characters to keys"
    LC_ALL=$locale start_demo probe "$probe" --locale save "$work/presets"
    xdotool windowfocus --sync "$window"
    xdotool type --delay 100 "$text"
    xdotool key --delay 100 Left Left BackSpace Home Delete End BackSpace Return
    finish
    # The arrows, Home and End moved the caret; BackSpace and Delete took whole letters.
    expect "saved: $work/presets/autstärke Жλ中 العري"
  done
  ;;
keys)
  start_demo probe "$probe" dialog
  xdotool type --delay 40 ab
  xdotool key --delay 40 Tab z shift+Tab ctrl+c Tab ctrl+v ctrl+a ctrl+x ctrl+v ctrl+v Return
  finish
  expect "ok: ab | abab"
  grep -q "^window key" "$work/log" && fail "a key reached the window"
  start_demo probe "$probe" dialog
  xdotool type --delay 40 q
  xdotool key Escape
  finish
  expect "window key: Escape"
  ;;
modal)
  start_demo probe "$probe" modal
  main=$(xdotool search --name '^main$' | head -n 1)
  [ -n "$main" ] || fail "no main window"
  xdotool mousemove --window "$main" 150 100 click 1 mousedown 1 mousemove --window "$main" 170 110 mouseup 1
  xdotool key a
  sleep 0.5
  xdotool mousemove --window "$window" 145 77 click 1  # Done
  finish
  expect "modal ended"
  grep -q "main click" "$work/log" && fail "the main window took a click while the modal panel was up"
  ;;
menu)
  start_demo probe "$probe" menu
  xdotool mousemove --window "$window" 100 20 click 1
  wait_for_menu
  [ -n "$menu" ] || fail "the menu did not open"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 600 ] || fail "the menu runs off the screen: $HEIGHT rows from row $Y"
  xdotool mousemove --window "$menu" 60 300 click --repeat 80 --delay 20 5
  sleep 0.3
  xdotool mousemove --window "$menu" 60 $((HEIGHT - 16 - 10)) click 1  # the last item, above the lower arrow
  finish
  expect "chosen: Preset 200"
  ;;
tooltip)
  start_demo probe "$probe" tooltip
  shown() { xdotool search --onlyvisible --name '^tooltip$' > /dev/null 2>&1; }
  xdotool mousemove --window "$window" 250 50
  sleep 1
  shown && fail "a tool tip outside the rectangle"
  xdotool mousemove --window "$window" 40 50 mousemove --window "$window" 45 52
  for _ in $(seq 600); do shown && break; sleep 0.1; done
  shown || fail "no tool-tip window"
  xdotool mousemove --window "$window" 250 50
  for _ in $(seq 600); do shown || break; sleep 0.1; done
  shown && fail "the tool tip stayed after the pointer left"
  xdotool windowclose "$window"
  finish
  ;;
*)
  echo "unknown part $part"
  exit 2
  ;;
esac
echo "PASS"
