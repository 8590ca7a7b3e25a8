#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and packaging
# Iterlex need and that are not installed yet. Run as root on Debian 12.
set -euo pipefail

packages=(
  g++ cmake make python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev qt6-charts-dev libgl-dev
  libxml2-utils w3c-sgml-lib xvfb xauth
  desktop-file-utils man-db dpkg-dev file time
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
