#!/usr/bin/env bash
# What scripts/run.sh hands the app, checked with stand-in programs (no build, no X server): the
# data folder and the first-run answers, the screenshot, Xvfb and the accessibility bridge, and
# the folder that relative paths are read from.
#
#   run-script-choices.sh <source dir>
set -euo pipefail
source_dir=$1
temp=$(mktemp -d "${TMPDIR:-/tmp}/pravix-run-choices.XXXXXX")
trap 'rm -rf "$temp"' EXIT

# A build folder whose programs record how they were started.
build=$temp/build
mkdir -p "$build/Desktop" "$build/tools" "$temp/bin" "$temp/caller"
cat >"$build/Desktop/pravix" <<'STUB'
#!/usr/bin/env bash
{
  echo "cwd=$PWD"
  echo "xvfb=$([ "${DISPLAY:-}" = :7 ] && echo yes || echo no)"
  echo "GTK_A11Y=${GTK_A11Y:-}"
  echo "WEBKIT_A11Y_BUS_ADDRESS=${WEBKIT_A11Y_BUS_ADDRESS-unset}"
  for arg in "$@"; do echo "arg=$arg"; done
  # The ports the sample image links of the pages it was given name.
  while [ $# -gt 0 ]; do
    if [ "$1" = --resources ] && [ -d "$2/Pages" ]; then
      grep -rhoE '127\.0\.0\.1:[0-9]+/images' "$2/Pages" | sort -u | sed 's/^/sample=/'
    fi
    shift
  done
} >"$STUB_RECORD"
STUB
cat >"$build/tools/pravix-endpoints" <<'STUB'
#!/usr/bin/env bash
echo started >"$STUB_RECORD.endpoints"
while [ $# -gt 0 ]; do
  if [ "$1" = --write-config ]; then echo '{}' >"$2"; fi
  shift
done
echo "pravix-endpoints listening on http://127.0.0.1:1"
exec sleep 60
STUB
# The virtual X server: it takes display :7 at once.
cat >"$temp/bin/Xvfb" <<'STUB'
#!/usr/bin/env bash
echo 7 >&3
exec sleep 60
STUB
chmod +x "$build/Desktop/pravix" "$build/tools/pravix-endpoints" "$temp/bin/Xvfb"

failures=0
record=$temp/record
# run <display or ""> <pravix options...>: runs run.sh from the caller folder.
run() {
  local display=$1
  shift
  rm -f "$record" "$record.endpoints"
  (cd "$temp/caller" &&
    env -u WAYLAND_DISPLAY -u GTK_A11Y -u WEBKIT_A11Y_BUS_ADDRESS DISPLAY="$display" PATH="$temp/bin:$PATH" PRAVIX_BUILD_DIR="$build" \
      PRAVIX_ENDPOINTS_PORT=0 STUB_RECORD="$record" "$source_dir/scripts/run.sh" "$@" >/dev/null 2>"$temp/stderr")
}
has() {
  if ! grep -qxF -- "$1" "$record"; then
    echo "FAIL ($case): the app was not started with: $1" >&2
    failures=$((failures + 1))
  fi
}
lacks() {
  if grep -qF -- "$1" "$record"; then
    echo "FAIL ($case): the app was started with: $1" >&2
    failures=$((failures + 1))
  fi
}
fresh_and_answered() {
  if ! grep -qx "arg=/.*/pravix-run\..*/data" "$record"; then
    echo "FAIL ($case): no fresh data folder" >&2
    failures=$((failures + 1))
  fi
  has "arg=selected_language=en"
  has "arg=onboardPrefs=%7B%7D"
}

case="no display, no options"
run ""
has "xvfb=yes"
has "GTK_A11Y=none"
has "WEBKIT_A11Y_BUS_ADDRESS="
has "arg=$temp/caller/pravix-screenshot.png"
fresh_and_answered

case="no display, a screenshot of another variant"
run "" --screenshot shot.png --bundle-id com.dovrel.ebbrand
has "cwd=$temp/caller"
has "arg=shot.png"
has "arg=com.dovrel.ebbrand"
lacks "pravix-screenshot.png"
fresh_and_answered

case="no display, a time limit"
run "" --exit-after 3
lacks "--screenshot"
fresh_and_answered

case="no display, the user's own data folder"
run "" --data-dir mine
has "arg=mine"
lacks "--set-default"
lacks "/data"

case="a display, a screenshot"
run ":99" --screenshot shot.png
has "xvfb=no"
has "GTK_A11Y="
has "WEBKIT_A11Y_BUS_ADDRESS=unset"
fresh_and_answered

case="a display, a normal run"
run ":99" --bundle-id com.dovrel.halbrin
has "xvfb=no"
lacks "--data-dir"
lacks "--set-default"
lacks "--screenshot"

case="no display, a headless run"
run "" --headless
has "xvfb=no"
has "arg=--headless"
lacks "--screenshot"
fresh_and_answered

# The stand-in took port 1, not the pages' 47311: the app gets pages whose links name port 1.
case="the stand-in on another port than the pages' links"
run ":99"
has "arg=--resources"
has "sample=127.0.0.1:1/images"
lacks "sample=127.0.0.1:47311"

case="another port, the user's own resources"
run ":99" --resources mine
has "arg=mine"
lacks "sample="
if [ "$(grep -c -- "^arg=--resources$" "$record")" != 1 ]; then
  echo "FAIL ($case): run.sh gave resources of its own besides the user's" >&2
  failures=$((failures + 1))
fi

case="your own configuration"
run ":99" --config mine.json
has "arg=mine.json"
if ! grep -qF "your --config replaces the stand-in's configuration" "$temp/stderr"; then
  echo "FAIL ($case): run.sh does not say that the stand-in's configuration is replaced" >&2
  failures=$((failures + 1))
fi

# Help comes at once: the app's own help, and nothing started or installed for it.
case="help"
run "" --help
has "arg=--help"
lacks "--data-dir"
lacks "--config"
if [ -e "$record.endpoints" ]; then
  echo "FAIL ($case): the endpoint stand-in was started for --help" >&2
  failures=$((failures + 1))
fi
help_text=$(cd "$temp/caller" && env -u DISPLAY PRAVIX_BUILD_DIR="$build" STUB_RECORD="$record" \
  "$source_dir/scripts/run.sh" -h 2>/dev/null)
if ! grep -qF "scripts/run.sh [pravix options...]" <<<"$help_text"; then
  echo "FAIL ($case): run.sh -h does not print its usage" >&2
  failures=$((failures + 1))
fi
# Without a build, help still comes at once, from run.sh alone.
help_text=$(cd "$temp/caller" && env -u DISPLAY PRAVIX_BUILD_DIR="$temp/no-build" STUB_RECORD="$record" \
  "$source_dir/scripts/run.sh" --help 2>/dev/null) || true
if ! grep -qF "run scripts/run.sh once to build it" <<<"$help_text"; then
  echo "FAIL ($case): run.sh --help with no build says nothing of the app's options" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all run.sh choices as expected"
