#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its embedded store (created on
# first start in the program directory). Arguments go to the program, e.g. --home DIR;
# --xvfb starts it on a virtual display when there is no desktop.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD_DIR="${KW_BUILD_DIR:-$ROOT/build}"
export KW_BUILD_DIR="$BUILD_DIR"

use_xvfb=""
args=()
for a in "$@"; do
  if [ "$a" = "--xvfb" ]; then use_xvfb=1; else args+=("$a"); fi
done

bash scripts/setup.sh
bash scripts/build.sh kw

if [ -n "$use_xvfb" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/kw" "${args[@]}"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: 没有可用的图形显示（DISPLAY 未设置）。请在桌面会话中运行，或加 --xvfb 在虚拟显示中启动。" >&2
  echo "run: no display (DISPLAY is not set). Run it from a desktop session, or add --xvfb." >&2
  exit 2
fi
exec "$BUILD_DIR/kw" "${args[@]}"
