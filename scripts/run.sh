#!/usr/bin/env bash
# Builds the program and opens its window on a collection: the one named on
# the command line, else sample_problems.cp.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'TEXT'
No display: the window needs an X11 or Wayland display.
Run it under a virtual X server:
  xvfb-run -a bash scripts/run.sh
or without any display (nothing is shown; the window runs off screen):
  QT_QPA_PLATFORM=offscreen bash scripts/run.sh
TEXT
  exit 1
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target problemy
if [ "$#" -eq 0 ]; then
  set -- sample_problems.cp
fi
exec build/release/app/problemy "$@"
