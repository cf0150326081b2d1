#!/usr/bin/env bash
# Runs a command on a virtual display of its own with a tray host (trayer) docked on it, so a
# program's notification-area icon is really accepted. Usage: with_tray_host.sh COMMAND [ARGS…]
set -euo pipefail
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
read -r -u 3 display
xvfb_pid=$!
export DISPLAY=":$display"
trayer --edge top --align right --widthtype pixel --width 200 --height 24 >/dev/null 2>&1 &
trayer_pid=$!
trap 'kill "$trayer_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
# The tray host owns the selection _NET_SYSTEM_TRAY_S0 once it is ready.
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && xwininfo -root -tree 2>/dev/null | grep -qi panel; then break; fi
  sleep 0.1
done
export QT_QPA_PLATFORM=xcb KW_TRAY_HOST=1
"$@"
