#!/usr/bin/env bash
# Builds Iterlex in build/ (Release). Configures only when build/ holds no
# generated build system yet (first build, or a configure that failed); after
# that the build itself reruns CMake whenever a CMakeLists.txt changes.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/Makefile && ! -f build/build.ninja ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build -j2
