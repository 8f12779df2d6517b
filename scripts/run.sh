#!/usr/bin/env bash
# Sets up, builds and runs the app against a local stand-in for the maker's endpoints.
#
#   scripts/run.sh [pravix options...]      e.g. scripts/run.sh --bundle-id com.dovrel.halbrin
#
# 1. installs the Debian packages it needs (scripts/install-deps.sh) and builds the release preset;
# 2. starts pravix-endpoints on 127.0.0.1 (port $PRAVIX_ENDPOINTS_PORT, default 47311, the port the
#    pages' sample image links use; any free port when that one is taken, and then the app runs on a
#    copy of the resources whose links name that port, unless --resources is given) and lets it write an app
#    configuration into a temporary folder (the endpoints, and both sign-ins with the stand-in as
#    their OpenID provider, so the sign-up buttons work offline);
# 3. runs build/release/Desktop/pravix --config <that file> with the given options, in the folder
#    run.sh was started from (relative paths in the options are relative to it);
# 4. with no display ($DISPLAY and $WAYLAND_DISPLAY unset) it runs under Xvfb (private-x-server.sh) and, unless
#    the options already say when to stop (--screenshot, --exit-after), adds
#    `--screenshot pravix-screenshot.png`: the app writes the window once its first page has
#    loaded, and exits. A --headless run opens no window: no Xvfb, no picture; it runs until it
#    is stopped or its --exit-after.
# Your own --config FILE replaces the stand-in's configuration (the app reads one file: the last
# --config given); the stand-in still runs.
# --help (or -h) prints this text and the app's options (from a build that is there) at once.
# Data: a run that makes a screenshot or has no display, and names no --data-dir, uses a fresh
# data folder with the first-run questions (language, onboarding) answered, so that the picture
# shows the home page and nothing of the user's own data changes. Every other run keeps the user's
# data, one folder per variant under $XDG_DATA_HOME/pravix (the app's default).
# Under Xvfb the accessibility bridge is off (GTK_A11Y=none, and an empty WEBKIT_A11Y_BUS_ADDRESS
# for the web processes): there is no session bus to reach it.
# The endpoint server stops when the app does.
#
# PRAVIX_BUILD_DIR=<folder> runs the programs of that existing build instead of installing and
# building the release preset (the tests use it).
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

args=("$@")
# Whether the options hold one of the given words (an option's name, not a value).
given() {
  local arg word
  for arg in "${args[@]+"${args[@]}"}"; do
    for word in "$@"; do
      if [ "$arg" = "$word" ]; then return 0; fi
    done
  done
  return 1
}

# Help is told at once: nothing is installed, built or started for it. The app's own options
# come from a build that is there already.
if given --help -h; then
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
  help_build=$repo/build/release
  if [ -n "${PRAVIX_BUILD_DIR:-}" ]; then
    help_build=$(cd "$caller_dir" && cd "$PRAVIX_BUILD_DIR" 2>/dev/null && pwd) || help_build=""
  fi
  if [ -n "$help_build" ] && [ -x "$help_build/Desktop/pravix" ]; then
    echo
    "$help_build/Desktop/pravix" --help
  else
    echo
    echo "The app's own options: run scripts/run.sh once to build it, then scripts/run.sh --help."
  fi
  exit 0
fi

if [ -n "${PRAVIX_BUILD_DIR:-}" ]; then
  build=$(cd "$caller_dir" && cd "$PRAVIX_BUILD_DIR" && pwd)
else
  # Standard output is the app's console alone: what the set-up prints goes to standard error.
  scripts/install-deps.sh >&2
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" >&2
  build=$repo/build/release
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/pravix-run.XXXXXX")
workdir=$(cd "$workdir" && pwd)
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

note() { echo "run.sh: $*" >&2; }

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
  start_endpoints 0 || { cat "$workdir/endpoints.log" >&2; note "the endpoint server did not start"; exit 1; }
fi
note "$(grep "listening on" "$workdir/endpoints.log")"

# The pages' sample image links name port 47311. On any other port the app gets a copy of the
# resources whose links name the port the stand-in took, so the previews come from it (not from
# whatever holds 47311).
endpoints_port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$workdir/endpoints.log" | head -n 1)
resource_args=()
if [ -n "$endpoints_port" ] && [ "$endpoints_port" != 47311 ] && ! given --resources; then
  cp -R "$repo/Pravix/Resources" "$workdir/Resources"
  find "$workdir/Resources/Pages" -type f \( -name '*.html' -o -name '*.js' \) \
    -exec sed -i "s|127\.0\.0\.1:47311/|127.0.0.1:$endpoints_port/|g" {} +
  resource_args=(--resources "$workdir/Resources")
  note "the sample image links name port $endpoints_port (a copy of the resources)"
fi

if given --config; then
  note "your --config replaces the stand-in's configuration"
fi

runner=()
display=yes
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=no
fi
# A headless run opens no window: it needs no X server and takes no picture.
if [ "$display" = no ] && ! given --headless; then
  runner=("$repo/scripts/private-x-server.sh")
  # No session bus there, so no accessibility bus: the bridge stays off in GTK and in WebKit's
  # web processes (an empty bus address), which would otherwise warn about it.
  export GTK_A11Y=none WEBKIT_A11Y_BUS_ADDRESS=
  if ! given --screenshot --exit-after; then
    args+=(--screenshot "$caller_dir/pravix-screenshot.png")
    note "no display; the window goes to $caller_dir/pravix-screenshot.png"
  fi
fi
if { [ "$display" = no ] || given --screenshot; } && ! given --data-dir; then
  # Language chosen and onboarding answered ("{}", percent-encoded as the page sends it).
  args+=(--data-dir "$workdir/data" --set-default selected_language=en --set-default onboardPrefs=%7B%7D)
  note "a fresh data folder with the first-run questions answered (--data-dir DIR to use another)"
fi

status=0
(cd "$caller_dir" &&
  "${runner[@]+"${runner[@]}"}" "$build/Desktop/pravix" --config "$workdir/config.json" \
    "${resource_args[@]+"${resource_args[@]}"}" "${args[@]+"${args[@]}"}") ||
  status=$?
exit "$status"
