#!/usr/bin/env bash
# bench.sh - builds the benchmark suite in Release, runs it on one core and writes the report.
#
#   scripts/bench.sh [SIZES] [benchmark flags...]
#
# SIZES is a comma list of S, M, L, XL (default: all). The report (markdown) and the raw results (JSON) go to
# $FC_BENCH_BUILD/bench/ (default build-bench/). FC_BENCH_CPU chooses the core (default 2). A run of every
# size also regenerates docs/performance.md from its template, Benchmarks/PerformanceDoc.md.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FC_BENCH_BUILD:-$root/build-bench}
sizes=${1:-S,M,L,XL}
shift || true

# -O2 rather than CMake's -O3: GCC 12 reports a false -Wrestrict inside std::string at -O3, and -Werror is on.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -g -DNDEBUG" \
    -DFC_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j4 --target flatcard-bench flatcard-host

mkdir -p "$build/bench"
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${FC_BENCH_CPU:-2}"); fi
doc=()
if [ "$sizes" = "S,M,L,XL" ]; then
    doc=("--fc_doc_template=$root/Benchmarks/PerformanceDoc.md" "--fc_doc=$root/docs/performance.md")
fi
cd "$build"
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
"${pin[@]}" ./flatcard-bench --fc_sizes="$sizes" --fc_commit="$commit" --fc_report="$build/bench/report.md" "${doc[@]}" \
    --benchmark_out="$build/bench/results.json" --benchmark_out_format=json "$@"
echo "report: $build/bench/report.md"
if [ ${#doc[@]} -gt 0 ]; then echo "document: $root/docs/performance.md"; fi
