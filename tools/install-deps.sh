#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the real test peers need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  clang-format-14 clang-tidy-14
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-charts-dev
  qt6-translations-l10n
  libsqlite3-dev sqlite3
  postgresql libpq-dev
  libsodium-dev
  libxlsxwriter-dev libzip-dev
  fonts-noto-cjk
  libgtest-dev libgmock-dev
  libbenchmark-dev
  zbar-tools poppler-utils libreoffice-calc
  cups cups-client printer-driver-cups-pdf
  xvfb xauth
  qt6-base-private-dev
  at-spi2-core dbus-daemon python3-pyatspi
  dpkg-dev desktop-file-utils lintian x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Packages with a service (cups) start it at install; where no init system runs that start may
  # fail and with it the install. tools/cups-setup.sh starts the scheduler the tests need.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod 755 /usr/sbin/policy-rc.d
    trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
