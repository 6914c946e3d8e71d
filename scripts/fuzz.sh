#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS per target, default 45] [build-dir, default build-fuzz]
# Prints executions, time and crashes per target; fails when a target crashes, hangs or leaks. Inputs that
# fail are kept in the temporary folder it names, never in the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
seconds=${1:-45}
build=${2:-build-fuzz}
jobs=${FC_JOBS:-2}
# A fixed seed makes a run repeatable (up to where the time runs out); FC_FUZZ_SEED=0 draws one.
seed=${FC_FUZZ_SEED:-1}
targets=(project-file session-script session-run resources preferences ifc-import bcf-archive ids-reader
  area-profile)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_FUZZ=ON \
  -DFC_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz-}" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/flatcard-fuzz.XXXXXX")
failed=0
printf '%-16s %12s %8s %8s\n' target executions seconds crashes
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp Fuzz/corpus/"$t"/* "$work/$t/corpus/"
  dict=()
  [ -f "Fuzz/$t.dict" ] && dict=(-dict="Fuzz/$t.dict")
  start=$(date +%s)
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/Fuzz/fuzz-$t" "$work/$t/corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -seed="$seed" \
    -rss_limit_mb=2048 -max_len=1048576 -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
    >"$work/$t/log" 2>&1
  rc=$?
  set -e
  elapsed=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log" | tail -1)
  crashes=$(find "$work/$t/artifacts" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  printf '%-16s %12s %8s %8s\n' "$t" "${runs:-?}" "$elapsed" "$crashes"
  if [ "$crashes" -ne 0 ]; then
    failed=1
    echo "  $t failed: log $work/$t/log, inputs in $work/$t/artifacts"
    grep -m 5 -E "ERROR|SUMMARY|runtime error|abort|deadly signal|timeout" "$work/$t/log" | sed 's/^/  /' || true
  fi
done
[ "$failed" -eq 0 ] && rm -rf "$work"
exit "$failed"
