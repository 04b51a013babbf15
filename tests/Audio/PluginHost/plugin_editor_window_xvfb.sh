#!/bin/bash
# A real plug-in's own editor (the parametric equaliser of Debian's lsp-plugins-vst) in the plug-in editor
# window on a private Xvfb display: the window is titled with the prefix and the plug-in's name, its size is
# the editor's, the plug-in embeds its view in the window's X11 window, and the screenshot shows it drawn.
#   plugin_editor_window_xvfb.sh PLUGIN_EDITOR_WINDOW_DEMO
set -u
demo=$1
plugin=/usr/lib/vst/lsp-plugins/para-equalizer-x16-mono.so
[ -r "$plugin" ] || { echo "SKIP: $plugin is not installed (lsp-plugins-vst)"; exit 77; }
source "$(dirname "$0")/../../xvfb_session.sh"

start_xvfb
start_demo "Slot 1: Parametric Equalizer x16 Mono" "$demo" "$plugin" "$work/editor.png" 3
size=$(sed -n 's/^editor size: \([0-9]*\) x \([0-9]*\)$/\1 \2/p' "$work/log")
[ -n "$size" ] || fail "no editor size"
read -r width height <<< "$size"
[ "$width" -gt 100 ] && [ "$height" -gt 100 ] || fail "the editor is $width x $height"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "${width}x${height}" ] || fail "the window is $geometry, the editor $width x $height"
for _ in $(seq 600); do grep -q '^colours: ' "$work/log" && break; sleep 0.1; done
children=$(sed -n 's/^x11 children: //p' "$work/log")
[ "${children:-0}" -ge 1 ] || fail "the plug-in made no window inside ours"
colours=$(sed -n 's/^colours: //p' "$work/log")
[ "${colours:-0}" -ge 50 ] || fail "the screenshot shows ${colours:-no} colours: the editor did not draw"
[ -s "$work/editor.png" ] || fail "no screenshot"
[ -n "${CORVEL_KEEP_SCREENSHOT:-}" ] && cp "$work/editor.png" "$CORVEL_KEEP_SCREENSHOT"
wait "$demo_pid" || fail "the demo failed"
demo_pid=
echo "PASS: $width x $height, $children embedded window(s), $colours colours"
