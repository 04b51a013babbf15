#!/usr/bin/env bash
# Renders 600 s of generated 48 kHz pink noise (deterministic) through tolvane_render (Release), through a
# plain scalar loop of the same job (bench/peers/plain_loop.cpp) and, when lsp-plugins-lv2 and liblilv-dev are
# installed, through LSP Crossover x8 (mono, 7 bands, LR4) by a minimal lilv host (bench/peers/lilv_host.c);
# prints the wall seconds of each program and the seconds of its render loop (reading, processing and writing
# blocks: the program's start-up, set-up and the peer's instantiation left out), best of PEERS_RUNS rounds
# each, and the ratios of both.
#
# Environment: PEERS_BUILD (build folder, default build/peers), PEERS_RUNS (rounds, default 3), PEERS_SECONDS
# (file length, default 600), PEERS_JOBS (parallel build jobs, default 2), PEERS_TMP (where the audio goes,
# default a temporary folder, removed afterwards).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PEERS_BUILD:-$root/build/peers}"
runs="${PEERS_RUNS:-3}"
seconds="${PEERS_SECONDS:-600}"
block=512
rate=48000

options=(-DCMAKE_BUILD_TYPE=Release -DCORVEL_TESTS=OFF)
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" -j "${PEERS_JOBS:-2}" --target tolvane_render >/dev/null
render="$build/tools/tolvane_render/tolvane_render"
tools="$build/peers"
mkdir -p "$tools"
# The baseline gets the flags of the Release build. (pkg-config's flags are split into words on purpose.)
# shellcheck disable=SC2046
c++ -std=c++17 -O3 -DNDEBUG -o "$tools/plain_loop" "$root/bench/peers/plain_loop.cpp" \
  $(pkg-config --cflags --libs sndfile)
lsp_uri="http://lsp-plug.in/plugins/lv2/crossover_mono"
lsp_bundle=/usr/lib/lv2/lsp-plugins.lv2/
have_lsp=0
if pkg-config --exists lilv-0 && [ -e "$lsp_bundle/crossover_mono.ttl" ]; then
  # shellcheck disable=SC2046
  cc -std=c11 -O2 -o "$tools/lilv_host" "$root/bench/peers/lilv_host.c" $(pkg-config --cflags --libs lilv-0 sndfile)
  have_lsp=1
else
  echo "peers: lsp-plugins-lv2 or liblilv-dev not installed; LSP is left out" >&2
fi

if [ -n "${PEERS_TMP:-}" ]; then
  work="$PEERS_TMP"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
"$tools/plain_loop" --generate "$work/pink1.wav" "$seconds" "$rate" 1
"$tools/plain_loop" --generate "$work/pink2.wav" "$seconds" "$rate" 2

bands=(--set "Bands=7")
order2=()
for split in 1-2 2-3 3-4 4-5 5-6 6-7; do
  order2+=(--set "Slope $split=12")
done
lsp_common=(frs_1=1 frs_2=1 frs_3=1 frs_4=1 frs_5=1 frs_6=1 frs_7=0)

# name -> command; every round runs them all, in this order.
names=()
declare -A commands
add() {
  local name="$1"
  shift
  names+=("$name")
  commands[$name]="$(printf '%q ' "$@")"
}
add mono_o2_on "$render" --build mono --in "$work/pink1.wav" --out "$work/out.wav" --block $block "${bands[@]}" \
  "${order2[@]}" --set "Analysis=1"
add mono_o2_off "$render" --build mono --in "$work/pink1.wav" --out "$work/out.wav" --block $block "${bands[@]}" \
  "${order2[@]}" --set "Analysis=0"
add mono_o4_on "$render" --build mono --in "$work/pink1.wav" --out "$work/out.wav" --block $block "${bands[@]}" \
  --set "Analysis=1"
for build_name in dual stereo; do
  add ${build_name}_o2_on "$render" --build $build_name --in "$work/pink2.wav" --out "$work/out.wav" --block $block \
    "${bands[@]}" "${order2[@]}" --set "Analysis=1"
  add ${build_name}_o2_off "$render" --build $build_name --in "$work/pink2.wav" --out "$work/out.wav" --block $block \
    "${bands[@]}" "${order2[@]}" --set "Analysis=0"
  add ${build_name}_o4_on "$render" --build $build_name --in "$work/pink2.wav" --out "$work/out.wav" --block $block \
    "${bands[@]}" --set "Analysis=1"
done
add plain "$tools/plain_loop" "$work/pink1.wav" "$work/out.wav" $block
if [ $have_lsp -eq 1 ]; then
  add lsp_graphs_on env LILV_HOST_BUNDLE="$lsp_bundle" "$tools/lilv_host" "$lsp_uri" "$work/pink1.wav" "$work/out.wav" $block "${lsp_common[@]}" \
    ife=1 ofe=1
  add lsp_graphs_off env LILV_HOST_BUNDLE="$lsp_bundle" "$tools/lilv_host" "$lsp_uri" "$work/pink1.wav" "$work/out.wav" $block "${lsp_common[@]}" \
    ife=0 ofe=0 flt=0 crv=0
fi

# Keeps the smaller of a stored figure and a new one.
keep_best() {
  local -n table=$1
  if [ -z "${table[$2]:-}" ] || awk -v a="$3" -v b="${table[$2]}" 'BEGIN { exit !(a < b) }'; then
    table[$2]=$3
  fi
}
declare -A best
declare -A best_processing
for ((round = 1; round <= runs; ++round)); do
  for name in "${names[@]}"; do
    started=$(date +%s.%N)
    if ! eval "${commands[$name]}" >"$work/log" 2>&1; then
      cat "$work/log" >&2
      echo "peers: $name failed" >&2
      exit 1
    fi
    finished=$(date +%s.%N)
    keep_best best "$name" "$(awk -v a="$finished" -v b="$started" 'BEGIN { printf "%.6f", a - b }')"
    # The render loop: tolvane_render "(S s of processing)", the plain loop and the lilv host "processing S s".
    processing=$(sed -n 's/.*(\([0-9.]*\) s of processing).*/\1/p; s/^processing \([0-9.]*\) s.*/\1/p' "$work/log" | head -n 1)
    keep_best best_processing "$name" "${processing:-0}"
  done
done

echo "peers: ${seconds} s of ${rate} Hz pink noise, block $block, 7 bands; best of $runs"
printf '  %-16s %8s %11s\n' "" "wall s" "loop s"
for name in "${names[@]}"; do
  printf '  %-16s %8.3f %11.3f\n' "$name" "${best[$name]}" "${best_processing[$name]}"
done
ratio() {
  # label, numerator name, divisor of the numerator, denominator name, target
  local wall processing
  wall=$(awk -v a="${best[$2]}" -v d="$3" -v b="${best[$4]}" 'BEGIN { printf "%.6f", a / d / b }')
  processing=$(awk -v a="${best_processing[$2]}" -v d="$3" -v b="${best_processing[$4]}" \
    'BEGIN { printf "%.6f", (b > 0 ? a / d / b : 0) }')
  local verdict="meets"
  if awk -v a="$wall" -v t="$5" 'BEGIN { exit !(a > t) }'; then
    verdict="MISSES"
  fi
  printf '  %-40s %6.3f %9.3f  (target <= %s on wall: %s)\n' "$1" "$wall" "$processing" "$5" "$verdict"
}
printf 'ratios %34s %6s %9s\n' "" "wall" "loop"
ratio "order 2, Analysis off / plain loop" mono_o2_off 1 plain 1.1
if [ $have_lsp -eq 1 ]; then
  ratio "order 2, Analysis on / LSP graphs on" mono_o2_on 1 lsp_graphs_on 0.6
  ratio "order 4, Analysis on / LSP graphs on" mono_o4_on 1 lsp_graphs_on 0.7
  ratio "order 2, Analysis off / LSP graphs off" mono_o2_off 1 lsp_graphs_off 1
fi
for build_name in dual stereo; do
  for config in o2_on o2_off o4_on; do
    ratio "$build_name per channel / mono, $config" ${build_name}_$config 2 mono_$config 1.2
  done
done
