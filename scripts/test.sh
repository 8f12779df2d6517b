#!/usr/bin/env bash
# Installs what is needed, builds with clang and warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit, end-to-end and short random-input
# sessions); then runs each fuzz target, built in the same tree, for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
scripts/fuzz.sh --build build/ci --no-build --seconds 3
