#!/usr/bin/env bash
# A collection of N sub-skin items through the skin snapshot, for each N given (default 2000 10000): the boxes
# the load shows, the "Sub-skin refused" lines of its report (at most 1,000 sub-skins are alive at once, the
# template item's included), the wall seconds and the peak memory of the run. The test command runs 1,100
# items (SkinSnapshot.PartsProblemsAndStoppedRunsAreOneLineEachAndOneBox).
# Needs a Release build (BUILD, default build/release).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${BUILD:-$root/build/release}" && pwd)"
snapshot="$build/tools/skin_snapshot/skin_snapshot"
work="$(mktemp -d /tmp/collection-boxes-XXXXXX)"
trap 'rm -rf "$work"' EXIT
echo "<SKIN width='2' height='2'/>" >"$work/tiny.xml"
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(2000 10000)
printf '%8s %6s %14s %8s %8s\n' items boxes "refused lines" seconds "peak MB"
for n in "${counts[@]}"; do
  echo "<SKIN><COLUMN><COLLECTION id='c' count='$n'><CVML_WIDGET src='tiny.xml' width='2' height='2'/></COLLECTION></COLUMN></SKIN>" \
    >"$work/items.xml"
  rm -f "$work/report.txt"
  status=0
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$snapshot" "$work/items.xml" "$work/items.png" \
    --report "$work/report.txt" >"$work/out.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$n items: skin_snapshot exited $status" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
  boxes=$(grep -c '^alert ' "$work/report.txt" || true)
  refused=$(grep -o 'Sub-skin refused: ' "$work/report.txt" | wc -l)
  read -r seconds kilobytes <"$work/time.txt"
  printf '%8d %6d %14d %8.1f %8d\n' "$n" "$boxes" "$refused" "$seconds" $((kilobytes / 1024))
done
