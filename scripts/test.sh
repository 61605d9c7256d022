#!/usr/bin/env bash
# Builds the optimised tree, a sanitizer tree and a ThreadSanitizer tree (only
# the tests labelled tsan), then runs the tests of each.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSOLVER_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSOLVER_TSAN=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target tsan_tests
export QT_QPA_PLATFORM=offscreen
(cd build/release && ctest --output-on-failure -j "$jobs" --timeout 1500)
# Long search tests run only in the optimised tree.
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 1500 -LE long)
(cd build/tsan && ctest --output-on-failure -j "$jobs" --timeout 600 -L tsan)
