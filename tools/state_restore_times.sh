#!/usr/bin/env bash
# Times au-host restoring saved states of the stereo deliverable with the VST 2 test plug-in (Foo.vst) in slot 1,
# the plug-in having N parameters (TEST_VST_PARAMS), for each N given (default 1024 16384 65536). Each state is
# saved by an au-host session under Xvfb, then restored by "au-host render --load-state" three times; the
# wall and user seconds of each restore are printed, with those of the same render without a state.
# Needs a Release build with the tests (BUILD, default build/release) and xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${BUILD:-$root/build/release}" && pwd)"
host="$build/Platform/AudioUnit/au-host"
bundle="$build/bundles/TolvaneMixerStereo.component"
vst="$build/tests/Audio/VSTHost/VST"
work="$(mktemp -d /tmp/state-restore-times-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
"$host" generate "$work/silence.wav" 0.1 48000 2 >/dev/null
cat >"$work/save.steps" <<EOF
file $vst
click 828 17
menu Load VST...
file $vst/Foo.vst
click 740 265
pump 200
state $work/state
EOF
run() {
  env HOME="$work/home" CORVEL_AU_COMPONENTS_PATH="$build/bundles" TEST_VST_PARAMS="$1" "${@:2}"
}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1024 16384 65536)
for n in "${counts[@]}"; do
  run "$n" xvfb-run -a "$host" snapshot --plugin "$bundle" --out "$work/saved.png" --play "$work/silence.wav" \
    --set "Bands=1" --steps "$work/save.steps" >"$work/save.txt" 2>&1 || { cat "$work/save.txt"; exit 1; }
  echo "$n parameters: state of $(stat -c %s "$work/state") bytes"
  for state in "$work/state" ""; do
    label="${state:+restore}"
    for i in 1 2 3; do
      run "$n" /usr/bin/time -f "  ${label:-no state}: %e s wall, %U s user" "$host" render \
        --plugin "$bundle" --in "$work/silence.wav" --out "$work/out.wav" ${state:+--load-state "$state"} \
        2>&1 >/dev/null | tail -1
    done
  done
done
