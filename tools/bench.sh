#!/usr/bin/env bash
# Builds the benchmark programs in Release (build/bench, or BENCH_BUILD) and runs them one after the other.
# Arguments go to every program (for example --benchmark_filter=Fill); BENCH_JOBS sets the parallel build
# jobs (default 4).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD:-$root/build/bench}"
options=(-DCMAKE_BUILD_TYPE=Release -DCORVEL_BENCHMARKS=ON -DCORVEL_TESTS=OFF)
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
# Only the benchmark programs and what they link.
mapfile -t programs < <(ninja -C "$build" -t targets all | sed -n 's|^\(bench/[^:]*/\([A-Za-z0-9_]*_bench\)\): .*|\1|p' | sort -u)
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench: no benchmark programs configured" >&2
  exit 1
fi
cmake --build "$build" -j "${BENCH_JOBS:-4}" --target "${programs[@]##*/}"
status=0
for program in "${programs[@]}"; do
  echo "== $program"
  "$build/$program" "$@" || status=1
done
exit $status
