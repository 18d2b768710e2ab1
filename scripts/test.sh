#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Works on a fresh machine:
# it installs the system packages first, and gives GUI tests an X display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ctest --preset default "$@"
fi
exec ctest --preset default "$@"
