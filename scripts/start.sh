#!/usr/bin/env bash
# Builds everything and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
if [ -x build/apps/tavrelion-host ]; then
  exec build/apps/tavrelion-host "$@"
fi
echo "Everything is built; the standalone program is not part of the build yet."
