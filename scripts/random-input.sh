#!/usr/bin/env bash
# Random input for the real window: starts the desktop program of a build against the endpoint
# stand-in, under its own X server (private-x-server.sh), and sends it a seeded stream of clicks, keys,
# typed text, drags, wheel turns and window resizes with xdotool. A session passes when the program
# is alive until its --exit-after time (a few seconds after the input ends), then exits by itself
# with status 0, and its standard error holds no sanitizer report.
#
#   scripts/random-input.sh [--build DIR] [--seconds N] [--seed N] [--output DIR] [VARIANT...]
#
#   --build DIR    the build folder whose Desktop/pravix and tools/pravix-endpoints run (build/ci)
#   --seconds N    how long each session sends input (20)
#   --seed N       the first session's seed; each further variant takes the next one (1)
#   --output DIR   where each session's console, errors and event log are kept (a temporary folder,
#                  removed unless a session fails)
#   VARIANT...     base bundle identifiers, one session each (com.dovrel.tessaly com.dovrel.halbrin
#                  com.dovrel.nivomar)
#
# The sanitizers run as the `ci` test preset sets them (halt on the first report, leaks checked at
# exit with tests/Desktop/lsan.supp), unless ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS are set.
# One seed always gives the same events; what the program does with them also depends on timing.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build="$source_dir/build/ci"
seconds=20
seed=1
output=""
variants=()

if [ "${1:-}" = "--session" ]; then
  mode=session
  shift
else
  mode=main
fi

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --output) mkdir -p "$2"; output=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "random-input.sh: unknown option $1" >&2; exit 2 ;;
    *) variants+=("$1"); shift ;;
  esac
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/tests/Desktop/lsan.supp:print_suppressions=0}
export NO_AT_BRIDGE=1

sanitizer_report='runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer'

# One session; runs inside its own X server. Arguments: variant, seed, session folder.
run_session() {
  local variant=$1 session_seed=$2 dir=$3
  local app="$build/Desktop/pravix" endpoints="$build/tools/pravix-endpoints"
  local log="$dir/events.log"
  : >"$log"

  "$endpoints" --port 0 --write-config "$dir/config.json" >"$dir/endpoints.out" 2>"$dir/endpoints.err" &
  local endpoints_pid=$!
  for _ in $(seq 1 150); do
    [ -s "$dir/config.json" ] && grep -q "listening on" "$dir/endpoints.out" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q "listening on" "$dir/endpoints.out" 2>/dev/null; then
    echo "the endpoint stand-in did not start" >>"$dir/verdict"
    kill "$endpoints_pid" 2>/dev/null || true
    return 1
  fi

  # Past the first-run questions, so the pages run their scripts from the start; the pages' own
  # buttons still reach the native screens (settings, language, favourites).
  local exit_after=$((seconds + 12))
  "$app" --bundle-id "$variant" --config "$dir/config.json" --data-dir "$dir/data" \
    --pictures-dir "$dir/pictures" --set-default selected_language=en --set-default onboardPrefs=%7B%7D \
    --exit-after "$exit_after" >"$dir/app.out" 2>"$dir/app.err" &
  local app_pid=$!
  local started=$SECONDS

  # The program's windows are titled "Pravix — <variant>"; a sanitized start under load takes a while.
  local window=""
  while [ -z "$window" ] && kill -0 "$app_pid" 2>/dev/null && [ $((SECONDS - started)) -lt 120 ]; do
    window=$(xdotool search --onlyvisible --name "^Pravix" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || sleep 0.2
  done
  echo "window after $((SECONDS - started)) s" >>"$log"
  local events=0 status=0
  if [ -n "$window" ]; then
    sleep 2  # the first page loads and starts its scripts
    RANDOM=$session_seed
    local keys=(Tab Tab Return space BackSpace Escape Up Down Left Right Home End Page_Up Page_Down
                shift+Tab ctrl+a ctrl+c ctrl+v F5 Delete)
    local texts=("pravix" "42" "a b c" "é✓ü" "<b>x</b>" "%7B%22" "\"'\\" "https://x.invalid/?a=1&b=2" "{}")
    local width=400 height=700 x y x2 y2 choice
    local stop_at=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$stop_at" ] && kill -0 "$app_pid" 2>/dev/null; do
      if [ $((events % 10)) -eq 0 ]; then
        # Now and then another of the program's windows (a second one may open) gets the input.
        # Both numbers are drawn every time, so that a seed's events do not depend on the windows.
        local windows=() candidate pick=$((RANDOM % 4)) which=$RANDOM
        while read -r candidate; do windows+=("$candidate"); done \
          < <(xdotool search --onlyvisible --name "^Pravix" 2>/dev/null || true)
        if [ ${#windows[@]} -gt 1 ] && [ "$pick" -eq 0 ]; then
          window=${windows[$((which % ${#windows[@]}))]}
        elif [ ${#windows[@]} -gt 0 ]; then
          window=${windows[0]}
        fi
        xdotool windowfocus "$window" 2>/dev/null || true
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')" || true
        width=${WIDTH:-$width}; height=${HEIGHT:-$height}
      fi
      x=$((RANDOM % width)); y=$((RANDOM % height))
      choice=$((RANDOM % 100))
      if [ "$choice" -lt 38 ]; then
        echo "click $x $y" >>"$log"
        xdotool mousemove --window "$window" "$x" "$y" click 1 2>/dev/null || true
      elif [ "$choice" -lt 52 ]; then
        local key=${keys[$((RANDOM % ${#keys[@]}))]} walk=$((RANDOM % 3)) steps=$((1 + RANDOM % 12))
        if [ "$walk" -eq 0 ]; then
          # Walks the focus over a page's controls and presses the one it lands on.
          local press=Return
          [ $((RANDOM % 2)) -eq 0 ] || press=space
          echo "key Tab x$steps $press" >>"$log"
          xdotool key --delay 10 $(yes Tab | head -n "$steps") "$press" 2>/dev/null || true
        else
          echo "key $key" >>"$log"
          xdotool key "$key" 2>/dev/null || true
        fi
      elif [ "$choice" -lt 60 ]; then
        local text=${texts[$((RANDOM % ${#texts[@]}))]}
        echo "type $text" >>"$log"
        xdotool type --delay 5 "$text" 2>/dev/null || true
      elif [ "$choice" -lt 74 ]; then
        x2=$((RANDOM % width)); y2=$((RANDOM % height))
        echo "drag $x $y $x2 $y2" >>"$log"
        xdotool mousemove --window "$window" "$x" "$y" mousedown 1 \
          mousemove --window "$window" $(((x + x2) / 2)) $(((y + y2) / 2)) \
          mousemove --window "$window" "$x2" "$y2" mouseup 1 2>/dev/null || true
      elif [ "$choice" -lt 92 ]; then
        local button=$((RANDOM % 2 == 0 ? 4 : 5)) turns=$((1 + RANDOM % 6))
        [ $((RANDOM % 5)) -ne 0 ] || button=$((RANDOM % 2 == 0 ? 6 : 7))
        echo "wheel $x $y button $button x$turns" >>"$log"
        xdotool mousemove --window "$window" "$x" "$y" click --repeat "$turns" --delay 15 "$button" 2>/dev/null || true
      else
        local new_width=$((320 + RANDOM % 900)) new_height=$((420 + RANDOM % 560))
        echo "resize $new_width $new_height" >>"$log"
        xdotool windowsize "$window" "$new_width" "$new_height" 2>/dev/null || true
        width=$new_width; height=$new_height
      fi
      events=$((events + 1))
      sleep "0.0$((RANDOM % 9 + 1))"
    done
  else
    echo "no window appeared" >>"$dir/verdict"
  fi

  # The program quits by itself at its --exit-after time; still running a minute later means it hangs.
  local input_end=$SECONDS
  while kill -0 "$app_pid" 2>/dev/null && [ $((SECONDS - input_end)) -lt 60 ]; do
    sleep 0.5
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "still running a minute after the input ended: hangs" >>"$dir/verdict"
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  wait "$app_pid" || status=$?
  kill "$endpoints_pid" 2>/dev/null || true
  wait "$endpoints_pid" 2>/dev/null || true

  echo "$events" >"$dir/events"
  [ "$status" -eq 0 ] || echo "exit status $status" >>"$dir/verdict"
  if grep -qE "$sanitizer_report" "$dir/app.err"; then
    echo "sanitizer report" >>"$dir/verdict"
  fi
  [ ! -s "$dir/verdict" ]
}

if [ "$mode" = session ]; then
  run_session "${variants[0]}" "$seed" "$output"
  exit $?
fi

for tool in Xvfb xauth mcookie xdotool; do
  command -v "$tool" >/dev/null || { echo "random-input.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
[ -x "$build/Desktop/pravix" ] || { echo "random-input.sh: no $build/Desktop/pravix; build first" >&2; exit 2; }
[ ${#variants[@]} -gt 0 ] || variants=(com.dovrel.tessaly com.dovrel.halbrin com.dovrel.nivomar)

keep=yes
if [ -z "$output" ]; then
  output=$(mktemp -d "${TMPDIR:-/tmp}/pravix-random-input.XXXXXX")
  keep=no
fi

failed=0
total=0
index=0
for variant in "${variants[@]}"; do
  session_seed=$((seed + index))
  dir="$output/$variant-seed$session_seed"
  rm -rf "$dir"
  mkdir -p "$dir"
  result=passed
  "$source_dir/scripts/private-x-server.sh" -s "-screen 0 1400x1100x24" "$0" --session --build "$build" --seconds "$seconds" \
    --seed "$session_seed" --output "$dir" "$variant" || result=FAILED
  events=$(cat "$dir/events" 2>/dev/null || echo 0)
  total=$((total + events))
  echo "random-input: $variant seed $session_seed: $events events in ${seconds} s: $result"
  if [ "$result" != passed ]; then
    failed=$((failed + 1))
    keep=yes
    sed 's/^/  /' "$dir/verdict" 2>/dev/null || true
    grep -E -A 12 "$sanitizer_report" "$dir/app.err" | head -n 40 | sed 's/^/  | /' || true
    echo "  session files: $dir"
  fi
  index=$((index + 1))
done
echo "random-input: ${#variants[@]} sessions, $total events, $failed failed"
[ "$keep" = yes ] || rm -rf "$output"
[ "$failed" -eq 0 ]
