#!/usr/bin/env bash
# Builds and runs every benchmark in bench/ on SQLite and on a throw-away PostgreSQL 15
# server on loopback (kept at its durable defaults), then the order screen's memory tool.
# Extra arguments go to each benchmark, e.g. --benchmark_filter=Lock. --sqlite-only skips
# the server.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD_DIR="${KW_BUILD_DIR:-$ROOT/build}"
export KW_BUILD_DIR="$BUILD_DIR"

with_pg=1
args=()
for a in "$@"; do
  if [ "$a" = "--sqlite-only" ]; then with_pg=""; else args+=("$a"); fi
done

mapfile -t benches < <(find "$ROOT/bench" -maxdepth 1 -name '*_bench.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmarks in bench/" >&2
  exit 1
fi

bash scripts/setup.sh
# The benchmarks need kwcore only (the *_gui_bench ones paint offscreen); the order screen's memory tool runs the real dialog.
bash scripts/build.sh "${benches[@]}" order_screen_memory

unset KW_BENCH_PG
if [ -n "$with_pg" ]; then
  . scripts/pg_server.sh
  trap kw_pg_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  kw_pg_start durable
  # Each benchmark registers its SQLite and PostgreSQL cases; the latter only with this set.
  export KW_BENCH_PG="$KW_PG_CONNINFO"
fi

echo "bench: $(nproc) cores, $(uname -m), $(date -u +%Y-%m-%dT%H:%MZ)"
status=0
for b in "${benches[@]}"; do
  echo "== $b"
  "$BUILD_DIR/bench/$b" --benchmark_counters_tabular=true "${args[@]}" </dev/null || status=$?
done
# Resident memory of the order entry screen, offscreen, each engine in a process of its own.
echo "== order_screen_memory"
"$BUILD_DIR/bench/order_screen_memory" </dev/null || status=$?
if [ -n "$with_pg" ]; then
  "$BUILD_DIR/bench/order_screen_memory" --pg "$KW_BENCH_PG" </dev/null || status=$?
fi
exit "$status"
