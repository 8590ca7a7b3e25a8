#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build in
# build/, then the engine, the command line and their tests again with the
# address and undefined-behaviour sanitizers in build-asan/, where the fuzzers
# also run for a bounded time each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j2

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DITERLEX_BUILD_FUZZERS=ON -DITERLEX_BUILD_UI=OFF -DITERLEX_BUILD_BENCH=OFF
cmake --build build-asan -j2
ctest --test-dir build-asan --output-on-failure -j2
