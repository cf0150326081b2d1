#!/usr/bin/env bash
# Configures and builds the tree with ccache: bash scripts/build.sh [target...]
# The build folder is build/ unless KW_BUILD_DIR names another.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KW_BUILD_DIR:-$ROOT/build}"

# The cache lives outside the tree so a fresh clone, anywhere on disk, still hits it:
# paths under the source folder are made relative and the working folder (recorded by -g)
# is left out of the hash. The sloppiness settings let precompiled headers be cached.
HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
mkdir -p "$CCACHE_DIR"

# KW_SANITIZE=1 (scripts/test.sh --sanitize) builds with ASan and UBSan and without the
# benchmarks; the choice stays in that build folder's cache.
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${KW_SANITIZE:+-DKW_SANITIZE=ON -DKW_BUILD_BENCH=OFF} >/dev/null

targets=()
for t in "$@"; do targets+=(--target "$t"); done

ccache -z >/dev/null 2>&1 || true
start=$(date +%s)
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
echo "build: $(( $(date +%s) - start ))s in $BUILD_DIR"
ccache -s 2>/dev/null | grep -E '^(Cacheable calls|  Hits|  Misses)' | sed 's/^ */ccache: /' || true
