#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the application and the tests need.
# Idempotent: packages already present are skipped by apt. Runs as root or through sudo.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  # the report screens' charts
  qt6-charts-dev libqt6opengl6-dev
  libgl-dev libsodium-dev libxlsxwriter-dev
  # benchmarks compare report queries with the same SQL run by the engine's own client
  sqlite3
  libgtest-dev libbenchmark-dev
  # the throw-away test server runs as the postgres user through runuser (util-linux)
  postgresql postgresql-client util-linux
  fonts-noto-cjk
  xvfb xauth x11-utils imagemagick poppler-utils trayer
  cups cups-client cups-bsd printer-driver-cups-pdf
  # the spreadsheet export tests open the written files in a real spreadsheet program
  libreoffice-calc-nogui
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
