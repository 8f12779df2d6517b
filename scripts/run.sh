#!/usr/bin/env bash
# Sets up, builds and runs the app against a local stand-in for the maker's endpoints.
#
#   scripts/run.sh [pravix options...]      e.g. scripts/run.sh --bundle-id com.dovrel.halbrin
#
# 1. installs the Debian packages it needs (scripts/install-deps.sh) and builds the release preset;
# 2. starts pravix-endpoints on 127.0.0.1 (port $PRAVIX_ENDPOINTS_PORT, default 47311, the port the
#    pages' sample image links use; any free port when that one is taken) and lets it write an app
#    configuration into a temporary folder (the endpoints, and both sign-ins with the stand-in as
#    their OpenID provider, so the sign-up buttons work offline);
# 3. runs build/release/Desktop/pravix --config <that file> with the given options;
# 4. with no display ($DISPLAY and $WAYLAND_DISPLAY unset) it runs under `xvfb-run -a` and, unless
#    the options already say when to stop (--screenshot, --exit-after, --help), adds
#    `--screenshot pravix-screenshot.png`: the app writes the window once its first page has
#    loaded, and exits. Such a run uses a fresh data folder (unless --data-dir is given) with the
#    first-run questions answered, so that the picture shows the home page.
# The endpoint server stops when the app does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

build=build/release
workdir=$(mktemp -d "${TMPDIR:-/tmp}/pravix-run.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts the endpoint server on port $1 (0: any); succeeds once it has written the configuration.
start_endpoints() {
  rm -f "$workdir/config.json" "$workdir/endpoints.log"
  "$build/tools/pravix-endpoints" --port "$1" --write-config "$workdir/config.json" \
    >"$workdir/endpoints.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    if grep -q "listening on" "$workdir/endpoints.log" 2>/dev/null; then
      return 0
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
      wait "$server_pid" 2>/dev/null || true
      server_pid=""
      return 1
    fi
    sleep 0.1
  done
  return 1
}

if ! start_endpoints "${PRAVIX_ENDPOINTS_PORT:-47311}"; then
  start_endpoints 0 || { cat "$workdir/endpoints.log" >&2; echo "run.sh: the endpoint server did not start" >&2; exit 1; }
fi
grep "listening on" "$workdir/endpoints.log"

args=("$@")
runner=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  runner=(xvfb-run -a)
  stops=no
  for arg in "${args[@]+"${args[@]}"}"; do
    case "$arg" in
      --screenshot|--exit-after|--help|-h) stops=yes ;;
    esac
  done
  if [ "$stops" = no ]; then
    args+=(--screenshot "$PWD/pravix-screenshot.png")
    echo "run.sh: no display; the window goes to $PWD/pravix-screenshot.png"
    own_data=no
    for arg in "${args[@]}"; do
      if [ "$arg" = --data-dir ]; then own_data=yes; fi
    done
    if [ "$own_data" = no ]; then
      # Language chosen and onboarding answered ("{}", percent-encoded as the page sends it).
      args+=(--data-dir "$workdir/data" --set-default selected_language=en --set-default onboardPrefs=%7B%7D)
    fi
  fi
fi

status=0
"${runner[@]+"${runner[@]}"}" "$build/Desktop/pravix" --config "$workdir/config.json" "${args[@]+"${args[@]}"}" || status=$?
exit "$status"
