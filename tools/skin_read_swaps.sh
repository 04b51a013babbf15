#!/usr/bin/env bash
# Loads a skin LOADS times per reader (default 500) through the skin snapshot while each file it names swaps
# places with a link to a file outside as fast as it can, and prints per reader the loads, the swaps and the
# loads that opened the file outside (0 expected). The readers: INCLUDE (of a file and through a folder),
# CVML_WIDGET, IMAGE, LOAD_FONT, SCRIPT, LoadObject, AngelScript's #include (of a file and through a folder)
# and the scripts' file objects reading and writing (a file, and through a folder). The test command runs 40
# loads per reader for at most 2 s (SkinReadConfinement.ALinkToOutsideSwappedInAfterTheCheckIsNeverReadThrough).
# Needs a Release build (BUILD, default build/release).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${BUILD:-$root/build/release}" && pwd)"
tests="$build/tests/tools/skin_snapshot/skin_snapshot_tests"
CORVEL_SKIN_READ_SWAP_LOADS="${1:-500}" "$tests" \
  --gtest_filter='SkinReadConfinement.ALinkToOutsideSwappedInAfterTheCheckIsNeverReadThrough'
