#!/bin/bash
# The editor's Save As into a read-only folder and into a full one: the test program runs in a private user
# and mount namespace (unshare) holding a read-only tmpfs and a 16 KiB tmpfs already filled, so that the
# machine's mounts are untouched and mode bits (which root ignores) play no part. Skips (77) where such a
# namespace cannot be made.
#   preset_save_folders.sh PLUGINGUI_TESTS
set -u
tests=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/readonly" "$work/full"
unshare --user --map-root-user --mount true 2> /dev/null ||
  { echo "SKIP: no private user and mount namespace (unshare --user --map-root-user --mount)"; exit 77; }
unshare --user --map-root-user --mount bash -c '
  mount -t tmpfs -o ro,size=16k tmpfs "$1/readonly" && mount -t tmpfs -o size=16k tmpfs "$1/full" ||
    { echo "SKIP: no tmpfs in the private namespace"; exit 77; }
  head -c 65536 /dev/zero > "$1/full/filler" 2> /dev/null
  CORVEL_TEST_READONLY_FOLDER=$1/readonly CORVEL_TEST_FULL_FOLDER=$1/full \
    "$2" --gtest_filter="PresetCommands.ASaveIntoAReadOnlyOrFullFolder*"
' _ "$work" "$tests" > "$work/log" 2>&1
status=$?
cat "$work/log"
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || exit 1
grep -q '^\[       OK \] PresetCommands.ASaveIntoAReadOnlyOrFullFolder' "$work/log" || { echo "FAIL: the test did not run"; exit 1; }
