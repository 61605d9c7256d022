#!/usr/bin/env bash
# Builds the optimised tree and a sanitizer tree, then runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSOLVER_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
export QT_QPA_PLATFORM=offscreen
(cd build/release && ctest --output-on-failure -j "$jobs" --timeout 1500)
# Long search tests run only in the optimised tree.
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 1500 -LE long)
