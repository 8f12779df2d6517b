#!/usr/bin/env bash
# A first run through scripts/run.sh with no display, as on a fresh clone: the picture it leaves
# shows the home page (the first-run questions answered), the user's own data folder stays
# untouched, and nothing but the app's own lines and run.sh's notes is printed.
#
#   run-script-home-page.sh <source dir> <build dir> <picture, relative to the run's folder> [pravix options...]
set -euo pipefail
source_dir=$1
build_dir=$2
picture=$3
shift 3
temp=$(mktemp -d "${TMPDIR:-/tmp}/pravix-run-home.XXXXXX")
trap 'rm -rf "$temp"' EXIT
mkdir -p "$temp/caller" "$temp/xdg"

status=0
(cd "$temp/caller" &&
  env -u DISPLAY -u WAYLAND_DISPLAY -u GTK_A11Y -u WEBKIT_A11Y_BUS_ADDRESS XDG_DATA_HOME="$temp/xdg" \
    PRAVIX_BUILD_DIR="$build_dir" PRAVIX_ENDPOINTS_PORT=0 "$source_dir/scripts/run.sh" "$@" \
    >"$temp/stdout" 2>"$temp/stderr") || status=$?

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
[ "$status" -eq 0 ] || fail "run.sh exited with $status"
if ! head -c 8 "$temp/caller/$picture" 2>/dev/null | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"; then
  fail "no PNG picture at $picture"
fi
grep -qF $'\U0001F4C4: MAIN' "$temp/stdout" || fail "the home screen did not start on its main page"
if grep -qE "ONBOARDING|grid\.php" "$temp/stdout"; then
  fail "a first-run question was shown"
fi
if [ -n "$(ls -A "$temp/xdg")" ]; then
  fail "the user's data folder was written: $(ls -A "$temp/xdg")"
fi
if grep -v "^run\.sh: " "$temp/stderr" | grep -q .; then
  fail "more than run.sh's notes on standard error"
fi
if [ "$failures" -gt 0 ]; then
  echo "--- standard output" >&2
  cat "$temp/stdout" >&2
  echo "--- standard error" >&2
  cat "$temp/stderr" >&2
  exit 1
fi
echo "the home page, with nothing else on standard error"
