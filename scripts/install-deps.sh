#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-qpa-plugins libqt6sql6-sqlite
  libsqlite3-dev sqlite3 libzip-dev libsodium-dev unixodbc-dev
  qt6-multimedia-dev mariadb-server mariadb-client odbc-mariadb
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-dbf poppler-utils zip
  libreoffice-writer libreoffice-calc libreoffice-dev
  fonts-dejavu fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
