#!/bin/bash
# The module check's editor step on a private Xvfb display: the VST 2 and VST3 tests that need a display
# (ModuleCheckOnADisplay, VST3PlatformModule.OnADisplay*), each program run once with the display set.
#   module_check_editor_xvfb.sh VSTHOST_TESTS VST3HOST_TESTS
set -u
vsthost=$1
vst3host=$2
source "$(dirname "$0")/../../xvfb_session.sh"
start_xvfb

run() {
  "$1" --gtest_filter="$2" > "$work/log" 2>&1 || fail "$(basename "$1") $2 failed"
  # With a display nothing is skipped, and something ran.
  grep -q '^\[  SKIPPED \]' "$work/log" && fail "$(basename "$1") $2 skipped a test"
  grep -q '^\[  PASSED  \] [1-9]' "$work/log" || fail "$(basename "$1") $2 ran no test"
  cat "$work/log"
}
run "$vsthost" 'ModuleCheckOnADisplay.*'
run "$vst3host" 'VST3PlatformModule.OnADisplay*'
echo "PASS"
