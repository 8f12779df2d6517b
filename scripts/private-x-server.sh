#!/usr/bin/env bash
# Runs a command under a virtual X server of its own, as the window tests, the benchmarks and the
# random-input sessions do, many at once.
#
#   scripts/private-x-server.sh [-s "<Xvfb arguments>"] command [arguments...]
#
# The server picks a free display itself and says which once it takes connections (-displayfd),
# so servers started at the same moment never share one, as `xvfb-run -a`'s search can make them.
# Only holders of the run's own cookie may connect. The exit status is the command's.
set -euo pipefail
server_args=(-screen 0 1280x1024x24)
if [ "${1:-}" = -s ]; then
  read -r -a server_args <<<"$2"
  shift 2
fi
[ $# -gt 0 ] || { echo "private-x-server.sh: no command given" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/pravix-x.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# The server loads every cookie of the file it is given, whatever display an entry names; the
# entry for the display it takes is added once that is known, for the command to find.
cookie=$(mcookie)
touch "$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
Xvfb -displayfd 3 -nolisten tcp -auth "$dir/auth" "${server_args[@]}" 3>"$dir/display" 2>"$dir/server.log" &
server=$!
for _ in $(seq 1 1200); do
  grep -q . "$dir/display" 2>/dev/null && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "private-x-server.sh: Xvfb did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=":$(head -n 1 "$dir/display")"
if [ "$display" = ":" ]; then
  echo "private-x-server.sh: Xvfb named no display within a minute" >&2
  exit 1
fi
xauth -q -f "$dir/auth" add "$display" . "$cookie"

status=0
DISPLAY=$display XAUTHORITY="$dir/auth" "$@" || status=$?
exit "$status"
