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
# The Python module, its tests and its optional tables, installed without
# their recommendations, which would bring in much that nothing here uses.
python_packages=(python3-dev pybind11-dev python3-pytest python3-pandas)

# Prints those of the packages named that are not installed, one a line.
not_installed() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}

mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t python_missing < <(not_installed "${python_packages[@]}")

if ((${#missing[@]} + ${#python_missing[@]} > 0)); then
  echo "Installing: ${missing[*]} ${python_missing[*]}"
  apt-get update
fi
if ((${#missing[@]} > 0)); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
if ((${#python_missing[@]} > 0)); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${python_missing[@]}"
fi
