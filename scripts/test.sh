#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on both engines: SQLite, and a
# throw-away PostgreSQL 15 server on loopback that is stopped again whatever happens.
# Run as root (or through sudo) on Debian 12. Exits with ctest's status.
#   --sanitize  the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
#               build-sanitize/ (or $KW_SANITIZE_BUILD_DIR); any finding fails its test.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD_DIR="${KW_BUILD_DIR:-$ROOT/build}"
for arg in "$@"; do
  case "$arg" in
    --sanitize)
      BUILD_DIR="${KW_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
      export KW_SANITIZE=1
      # UBSan only prints and goes on unless told to stop; leaks are reported at each exit.
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
      export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
      if [ -f "$ROOT/scripts/lsan.supp" ]; then
        export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
      fi
      ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
  esac
done
export KW_BUILD_DIR="$BUILD_DIR"
t0=$(date +%s)

bash scripts/setup.sh
bash scripts/build.sh

. scripts/pg_server.sh
. scripts/cups_queue.sh
trap 'kw_pg_stop "$BUILD_DIR/Testing/postgres.log"; kw_cups_stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
kw_pg_start fast
kw_cups_start
export KW_REQUIRE_CUPS=1

export KW_TEST_PG="$KW_PG_CONNINFO"
export KW_REQUIRE_PG=1
export QT_QPA_PLATFORM=offscreen

mkdir -p "$BUILD_DIR/Testing"
log="$BUILD_DIR/Testing/ctest-output.log"
set +e
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 </dev/null 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

kw_pg_stop "$BUILD_DIR/Testing/postgres.log"
echo "test.sh: $(( $(date +%s) - t0 ))s in all, ctest exit status $status"
summary="$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1 || true)"
echo "${summary:-ctest printed no summary}"
exit "$status"
