#!/usr/bin/env bash
# Window programs started at the same moment, as the parallel window tests start them, each get a
# display of their own that lets them in.
#
#   private-x-servers.sh <runner...>     e.g. private-x-servers.sh scripts/private-x-server.sh
set -euo pipefail
runner=("$@")
at_once=12
rounds=3
temp=$(mktemp -d "${TMPDIR:-/tmp}/pravix-x-servers.XXXXXX")
trap 'rm -rf "$temp"' EXIT

failures=0
for round in $(seq 1 "$rounds"); do
  for i in $(seq 1 "$at_once"); do
    # shellcheck disable=SC2016
    "${runner[@]}" bash -c 'xdotool getdisplaygeometry >/dev/null && echo "$DISPLAY"' \
      >"$temp/$round-$i.out" 2>"$temp/$round-$i.err" &
  done
  wait || true
  for i in $(seq 1 "$at_once"); do
    if ! grep -q "^:" "$temp/$round-$i.out"; then
      echo "FAIL: round $round, program $i got no display it may use: $(head -c 300 "$temp/$round-$i.err")" >&2
      failures=$((failures + 1))
    fi
  done
  shared=$(cat "$temp/$round"-*.out | sort | uniq -d)
  if [ -n "$shared" ]; then
    echo "FAIL: round $round: programs shared a display: $shared" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "$((at_once * rounds)) programs, $at_once at a time, each on a display of its own"
