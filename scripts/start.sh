#!/usr/bin/env bash
# Builds everything and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
exec build/apps/tavrelion-host "$@"
