#!/bin/bash
# tools/module_check_times.sh BUILD [LIMIT [EDITOR_SECONDS]]: every valid module at hand (Debian's VST 2
# plug-ins in /usr/lib/vst and /usr/lib/lxvst, the build's test plug-ins outside their Faulty folders, and
# its deliverables) through the module check program of the build folder BUILD, headless and then on a
# private Xvfb display (where the check opens each editor). Prints one line per module and mode: wall
# seconds, the program's last line, its last step, its editor steps, the module; then per mode the counts
# and the slowest. JOBS (default 3) checks run at once; run it under `taskset` on a shared machine.
set -u
build=$(cd "${1:?usage: module_check_times.sh BUILD [LIMIT [EDITOR_SECONDS]]}" && pwd)
limit=${2:-60}
editor=${3:-60}
jobs=${JOBS:-3}
program=$build/Platform/ModuleCheck/corvel-module-check
[ -x "$program" ] || { echo "no check program at $program" >&2; exit 2; }
source "$(dirname "$0")/../tests/xvfb_session.sh"

modules=$work/modules
{
  find /usr/lib/vst /usr/lib/lxvst -name '*.so' -type f 2> /dev/null
  find "$build/tests/Audio/VSTHost/VST" "$build/tests/Audio/VST3Host/VST3" -name '*.so' -type f \
    -not -path '*/Faulty/*' 2> /dev/null
  find "$build/bundles" -path '*.component/Contents/MacOS/*.so' -type f 2> /dev/null
} | sort > "$modules"

# One module: "seconds last-line last-step editor-steps module".
check_one() {
  local module=$1 start end report last step editors info
  start=$(date +%s.%N)
  # An Audio Unit bundle's Info.plist goes to descriptor 5, as the host passes it.
  local info=${module%/Contents/MacOS/*}/Contents/Info.plist
  if [[ $module == *.component/Contents/MacOS/* && -f $info ]]; then
    report=$("$program" "$module" "$limit" "$editor" 3>&1 4< "$module" 5< "$info" > /dev/null 2>&1)
  else
    report=$("$program" "$module" "$limit" "$editor" 3>&1 4< "$module" > /dev/null 2>&1)
  fi
  end=$(date +%s.%N)
  last=$(printf '%s\n' "$report" | tail -n 1)
  step=$(printf '%s\n' "$report" | grep -E '^(load|entry|open|adapter|process|state|bypass|editor|close|unload|exit)$' |
         tail -n 1)
  editors=$(printf '%s\n' "$report" | grep -c '^editor$')
  printf '%.2f\t%s\t%s\t%s\t%s\n' "$(echo "$end - $start" | bc)" "${last:-none}" "${step:-none}" "$editors" "$module"
}

# The checks' own jobs only: Xvfb runs in the background too.
run_all() {
  local mode=$1 out=$work/times.$1 pids=() pid running
  : > "$out"
  while read -r module; do
    while :; do
      running=()
      for pid in "${pids[@]}"; do kill -0 "$pid" 2> /dev/null && running+=("$pid"); done
      pids=("${running[@]}")
      [ "${#pids[@]}" -lt "$jobs" ] && break
      sleep 0.05
    done
    check_one "$module" >> "$out" &
    pids+=($!)
  done < "$modules"
  for pid in "${pids[@]}"; do wait "$pid"; done
  sort -t $'\t' -k5 "$out" | sed "s/^/$mode\t/"
  echo "# $mode: $(wc -l < "$out") modules, $(awk -F'\t' '$2 != "ok"' "$out" | wc -l) not ok," \
       "$(awk -F'\t' '$4 > 0' "$out" | wc -l) with an editor step; slowest:"
  sort -rn "$out" | head -n 5 | sed 's/^/#   /'
}

(unset DISPLAY; run_all headless)
start_xvfb
run_all display
