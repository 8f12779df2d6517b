#!/usr/bin/env bash
# Installs what is needed, builds the app and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/Desktop/pravix "$@"
