#!/usr/bin/env bash
# Runs a command under a virtual X server of its own (xvfb-run), as run.sh, the benchmarks, the
# random-input sessions and the window tests do.
#
#   scripts/private-x-server.sh [xvfb-run options...] command [arguments...]
#
# `xvfb-run -a` looks for a free display from :99 upwards. Several started at once race for the
# same numbers, and its retry after a lost race can leave the command on another run's display,
# which refuses it ("Authorization required"). Each run here starts its search at a random number,
# so runs that start together look at different displays.
set -euo pipefail
exec xvfb-run -n "$((1000 + (RANDOM * 32768 + RANDOM) % 60000))" -a "$@"
