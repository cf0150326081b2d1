# A CUPS-PDF print queue for the printing tests. Sourced:  . scripts/cups_queue.sh;
# kw_cups_start; ...; kw_cups_stop. After kw_cups_start: KW_TEST_CUPS_PRINTER (the queue) and
# KW_TEST_CUPS_OUT (where the queue writes its PDFs for this user) are exported. A scheduler
# that was already running is used and left running; one started here is stopped again.

KW_CUPS_QUEUE="${KW_CUPS_QUEUE:-KW-PDF}"
KW_CUPS_PID=""   # the scheduler started here (or sudo, which passes signals on to it)

# Alive whoever owns it (kill -0 would fail on root's process when this is not root).
_kw_cups_alive() { [ -d "/proc/$1" ]; }

_kw_cups_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kw_cups_start() {
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    # In the foreground (-f) as a job of this shell, so $! is the scheduler and it can be
    # stopped by that id rather than by name (another one may belong to someone else).
    # A simple command, not the helper function: a function would run in a subshell of its own.
    if [ "$(id -u)" -eq 0 ]; then
      /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
    else
      sudo /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
    fi
    KW_CUPS_PID=$!
    local i
    for i in $(seq 1 50); do
      lpstat -r 2>/dev/null | grep -q "is running" && break
      _kw_cups_alive "$KW_CUPS_PID" || break
      sleep 0.2
    done
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
      echo "cups: the scheduler did not start" >&2
      kw_cups_stop
      return 1
    fi
  fi
  if ! lpstat -v "$KW_CUPS_QUEUE" >/dev/null 2>&1; then
    _kw_cups_as_root lpadmin -p "$KW_CUPS_QUEUE" -v cups-pdf:/ -E \
      -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1 ||
      { echo "cups: could not create the queue $KW_CUPS_QUEUE" >&2; return 1; }
  fi
  _kw_cups_as_root cupsenable "$KW_CUPS_QUEUE" >/dev/null 2>&1 || true
  _kw_cups_as_root cupsaccept "$KW_CUPS_QUEUE" >/dev/null 2>&1 || true
  export KW_TEST_CUPS_PRINTER="$KW_CUPS_QUEUE"
  # CUPS-PDF writes into the job owner's home folder (from the user database, not $HOME).
  KW_TEST_CUPS_OUT="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
  export KW_TEST_CUPS_OUT
  echo "cups: queue $KW_CUPS_QUEUE ready, PDFs in $KW_TEST_CUPS_OUT"
}

kw_cups_stop() {
  [ -n "$KW_CUPS_PID" ] || return 0
  local pid="$KW_CUPS_PID" i
  KW_CUPS_PID=""
  _kw_cups_as_root kill -TERM "$pid" >/dev/null 2>&1 || return 0
  for i in $(seq 1 50); do
    _kw_cups_alive "$pid" || break
    sleep 0.1
  done
  if _kw_cups_alive "$pid"; then
    _kw_cups_as_root kill -KILL "$pid" >/dev/null 2>&1 || true
  fi
  wait "$pid" 2>/dev/null || true
}
