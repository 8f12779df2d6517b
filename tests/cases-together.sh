#!/usr/bin/env bash
# cases-together.sh --run-all PROGRAM [ARG...]
# cases-together.sh PROGRAM --gtest_filter=SUITE.CASE [ARG...]
# cases-together.sh PROGRAM --gtest_list_tests [ARG...]
#
# Runs the cases of a unit-test program together in one process, while CTest still lists, counts
# and reports every case on its own. A sanitized program's start costs more than most of its
# cases, and shared fixtures (a PostgreSQL cluster) start once per process.
#
# --run-all runs every case of PROGRAM once and keeps each case's result, with the failure
# messages, in PROGRAM.cases/ (removed first, so no earlier run's result is ever read). It fails
# when the program does not finish its run on its own (a crash, a sanitizer report, a leak at
# exit, a time-out); failing cases are left to their own tests, which name them.
# Given a case (how the test registration calls the program for each case), it prints that case's
# result from the last --run-all and fails when the case failed or has no result.
# Anything else (the listing of the cases) runs the program as it is.
set -uo pipefail

if [ "${1:-}" = --run-all ]; then
  shift
  program=$1
  shift
  results="$program.cases"
  rm -rf "$results"
  mkdir -p "$results"
  # Sanitizer reports end the run with a status of their own, apart from gtest's 1 for failed cases.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=86"
  "$program" --gtest_output="xml:$results/report.xml" "$@" 2>&1 | tee "$results/output.log"
  status=${PIPESTATUS[0]}
  if [ ! -s "$results/report.xml" ]; then
    echo "cases-together: $program ended (status $status) before it wrote its results" >&2
    exit 1
  fi
  # One file per case: its first line is "passed", "skipped" or "failed", then the failure messages.
  awk -v dir="$results" '
    function attribute(line, key,    found) {
      if (match(line, " " key "=\"[^\"]*\"")) {
        found = substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
        return found
      }
      return ""
    }
    function finish() {
      if (file == "") return
      print verdict > file
      if (text != "") printf "%s", text > file
      close(file)
      file = ""
    }
    /<testcase / {
      finish()
      name = attribute($0, "classname") "." attribute($0, "name")
      gsub("/", "%", name)
      file = dir "/" name ".result"
      verdict = (attribute($0, "result") == "skipped") ? "skipped" : "passed"
      text = ""
      cases++
      if ($0 ~ /\/>[ \t]*$/) finish()
      next
    }
    file != "" && /<failure / { verdict = "failed"; incdata = 0 }
    file != "" && /<skipped / { verdict = "skipped" }
    file != "" {
      line = $0
      if (line ~ /<!\[CDATA\[/) { sub(/.*<!\[CDATA\[/, "", line); incdata = 1 }
      if (incdata) {
        if (line ~ /\]\]>/) { sub(/\]\]>.*/, "", line); incdata = 0; text = text line "\n" }
        else text = text line "\n"
      }
      if ($0 ~ /<\/testcase>/) finish()
    }
    END { finish(); if (cases == 0) exit 1 }
  ' "$results/report.xml" || { echo "cases-together: no case results in $results/report.xml" >&2; exit 1; }
  case $status in
    0) ;;
    1) if ! grep -q '<failure ' "$results/report.xml"; then
         echo "cases-together: $program failed (status 1) with no failing case" >&2
         exit 1
       fi
       echo "cases-together: failing cases of $program fail their own tests" ;;
    *) echo "cases-together: $program ended with status $status" >&2
       exit 1 ;;
  esac
  touch "$results/complete"
  exit 0
fi

program=$1
shift
filter=""
for arg in "$@"; do
  case $arg in
    --gtest_filter=*) filter=${arg#--gtest_filter=} ;;
    --gtest_list_tests) exec "$program" "$@" ;;
  esac
done
if [ -z "$filter" ]; then
  exec "$program" "$@"
fi

results="$program.cases"
if [ ! -f "$results/complete" ]; then
  echo "cases-together: no results of $(basename "$program")'s run of all its cases (its own test failed or did not run)"
  exit 1
fi
file="$results/${filter//\//%}.result"
if [ ! -f "$file" ]; then
  echo "cases-together: $filter did not run in $(basename "$program")'s run of all its cases"
  exit 1
fi
verdict=$(head -n 1 "$file")
case $verdict in
  passed) echo "[       OK ] $filter" ;;
  skipped) echo "[  SKIPPED ] $filter"; tail -n +2 "$file" ;;
  *) echo "[  FAILED  ] $filter"
     tail -n +2 "$file"
     echo "(the whole run's output: $results/output.log)"
     exit 1 ;;
esac
