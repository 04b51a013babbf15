// skin_snapshot: renders a CVML skin headless to PNG, optionally after events, and prints model values.
//
//   skin_snapshot SKIN OUT.png [--size WxH] [--set NAME=VALUE]... [--events FILE] [--print NAME...]
//                 [--boxes FILE] [--report FILE] [--show]
//   skin_snapshot --help    (the options and every event verb)
//
// The skin is loaded into a CGUISkinWidget, the content of a window, laid out, pumped 500 ms on the manual
// clock and painted. --set writes parameters or texts of the skin model (then 500 ms more). --events
// replays one event a line, coordinates in pixels from the top-left corner ("move" between "down" and "up"
// drags):
//   move|down|up|click|double|right X Y [MOD...]    wheel X Y N [MOD...]    key NAME [MOD...]    type TEXT
//                      (MOD: shift, alt, ctrl, held during the event)
//   menu PATH|dismiss|items [PATH]  (answers the menu the event before it shows; 0-based indices joined by
//                       "/", separators counted; "items" prints "menu TITLE, ..." of the menu or of the
//                       sub-menu at PATH and dismisses it)
//   tooltip X Y        (prints "tooltip X Y: TEXT")         tick MS (advances the manual clock)
// The snapshot window is the key window. Keys go to the key window (a dialog the skin opened), else to the
// skin's; a tooltip is looked up in every view under the point. Then pumps 500 ms and paints again.
// Headless, message boxes are answered with their first button and printed as "alert MESSAGE: TEXT", one
// line a box (a script run stopped after the load is reported as the load's problems are); --report writes every one (the load's too) to FILE. --print writes "NAME VALUE \"TEXT\"" a name. A failed
// load exits 1 with the load report. --show (with DISPLAY set) keeps the real window up until it is closed,
// printing the printed values again when they change. --boxes writes one line per text drawn in the last
// paint: "LEFT TOP WIDTH HEIGHT TEXT", the box in the picture's pixels.

#include <iostream>

#include "skin_snapshot/SkinSnapshot.h"

int main(int argc, char** argv)
{
  return Corvel::AppEngine::RunSkinSnapshot(argc, argv, std::cout, std::cerr);
}
