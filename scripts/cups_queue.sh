# A CUPS-PDF print queue for the printing tests. Sourced:  . scripts/cups_queue.sh;
# kw_cups_start; ...; kw_cups_stop. After kw_cups_start: KW_TEST_CUPS_PRINTER (the queue) and
# KW_TEST_CUPS_OUT (where the queue writes its PDFs for this user) are exported. A scheduler
# that was already running is used and left running; one started here is stopped again.

KW_CUPS_QUEUE="${KW_CUPS_QUEUE:-KW-PDF}"
KW_CUPS_STARTED=""

_kw_cups_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kw_cups_start() {
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    _kw_cups_as_root /usr/sbin/cupsd || { echo "cups: the scheduler did not start" >&2; return 1; }
    KW_CUPS_STARTED=1
    local i
    for i in $(seq 1 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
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
  if [ -n "$KW_CUPS_STARTED" ]; then
    _kw_cups_as_root pkill -x cupsd >/dev/null 2>&1 || true
    KW_CUPS_STARTED=""
  fi
}
