#!/usr/bin/env bash
# What the program says at start about a run set up wrongly: on standard error, never among the
# app's console lines on standard output.
#
#   app-start-up-messages.sh <pravix program>
set -euo pipefail
app=$1
temp=$(mktemp -d "${TMPDIR:-/tmp}/pravix-start-up.XXXXXX")
trap 'rm -rf "$temp"' EXIT

failures=0
fail() {
  echo "FAIL ($case): $*" >&2
  echo "--- standard output" >&2
  cat "$temp/stdout" >&2
  echo "--- standard error" >&2
  cat "$temp/stderr" >&2
  failures=$((failures + 1))
}
# start <expected status> <pravix options...>: a headless run that stops at once.
start() {
  local expected=$1 status=0
  shift
  "$app" --headless --exit-after 0 "$@" >"$temp/stdout" 2>"$temp/stderr" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, not $expected"
}
told() {
  grep -qF -- "$1" "$temp/stderr" || fail "standard error does not say: $1"
  if grep -qF -- "$1" "$temp/stdout"; then fail "standard output says: $1"; fi
}

head -c 32 /dev/zero >"$temp/key32.pem"
head -c 20 /dev/zero >"$temp/key20.pem"
config() { printf '{"keyFilePath": "%s"}\n' "$1" >"$temp/config.json"; }

case="a variant"
config "$temp/key32.pem"
start 0 --bundle-id com.dovrel.halbrin --data-dir "$temp/data" --config "$temp/config.json"
[ ! -s "$temp/stderr" ] || fail "something on standard error"

case="an unknown bundle identifier"
start 0 --bundle-id com.example.other --data-dir "$temp/data" --config "$temp/config.json"
told '"com.example.other" is no variant'
told "com.dovrel.tessaly, com.dovrel.brimwell"

case="a key file of the wrong size"
config "$temp/key20.pem"
start 0 --data-dir "$temp/data" --config "$temp/config.json"
told "$temp/key20.pem holds 20 bytes"

case="a missing key file"
config "$temp/missing.pem"
start 0 --data-dir "$temp/data" --config "$temp/config.json"
told "$temp/missing.pem cannot be read"

case="an empty data folder name"
config "$temp/key32.pem"
start 2 --data-dir "" --config "$temp/config.json"
told "--data-dir needs a non-empty path"
[ ! -s "$temp/stdout" ] || fail "something on standard output"

case="a data folder that is a file"
touch "$temp/file"
start 2 --data-dir "$temp/file" --config "$temp/config.json"
told "the data folder $temp/file is not a folder"
[ ! -s "$temp/stdout" ] || fail "something on standard output"

# A start that fails leaves nothing behind and says why.
case="a configuration that is a folder"
mkdir -p "$temp/config-folder"
start 2 --data-dir "$temp/fresh" --config "$temp/config-folder"
told "$temp/config-folder is a folder, not a configuration file"
[ ! -e "$temp/fresh" ] || fail "the failed start made the data folder"

case="a configuration that cannot be read"
start 2 --data-dir "$temp/fresh" --config "$temp/missing.json"
told "cannot read $temp/missing.json: No such file or directory"
[ ! -e "$temp/fresh" ] || fail "the failed start made the data folder"

# The screenshot needs the window and a place to go: both are checked before anything starts
# (no display is needed to be told).
shot() {
  local expected=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$app" --data-dir "$temp/shot-data" --config "$temp/config.json" "$@" \
    >"$temp/stdout" 2>"$temp/stderr" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, not $expected"
  [ ! -e "$temp/shot-data" ] || fail "the failed start made the data folder"
}
case="a screenshot with --headless"
shot 2 --headless --screenshot "$temp/shot.png"
told "--screenshot needs the desktop window; it cannot be used with --headless"

case="a screenshot below a file"
shot 2 --screenshot "$temp/file/shot.png"
told "the screenshot $temp/file/shot.png cannot be written: $temp/file is not a folder"

case="a screenshot that names a folder"
shot 2 --screenshot "$temp"
told "the screenshot $temp is a folder, not a file"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "every start-up problem told on standard error"
