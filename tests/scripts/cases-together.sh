#!/usr/bin/env bash
# cases-together.sh's verdicts, with a stand-in test program: a case that passed, failed or was
# skipped reports so from the run of all cases; a case that did not run fails; a program that dies
# fails its run and leaves every case without a result.
#   cases-together.sh TOGETHER_SCRIPT
set -euo pipefail
together=$1
temp=$(mktemp -d "${TMPDIR:-/tmp}/pravix-cases.XXXXXX")
trap 'rm -rf "$temp"' EXIT
program=$temp/program
cat >"$program" <<'STUB'
#!/usr/bin/env bash
for arg in "$@"; do case $arg in --gtest_output=xml:*) xml=${arg#--gtest_output=xml:} ;; esac; done
[ "${STUB_DIES:-}" = yes ] && exit 134
cat >"$xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="4" failures="2">
  <testsuite name="S" tests="3" failures="1">
    <testcase name="Passes" status="run" result="completed" classname="S" />
    <testcase name="Fails" status="run" result="completed" classname="S">
      <failure message="x" type=""><![CDATA[t.cpp:3
one is not two]]></failure>
    </testcase>
    <testcase name="Skips" status="run" result="skipped" classname="S">
      <skipped message="x"><![CDATA[not here]]></skipped>
    </testcase>
  </testsuite>
  <testsuite name="Nums/P" tests="1" failures="1">
    <testcase name="Even/1" value_param="3" status="run" result="completed" classname="Nums/P">
      <failure message="x" type=""><![CDATA[odd]]></failure>
    </testcase>
  </testsuite>
</testsuites>
XML
exit 1
STUB
chmod +x "$program"
failed=0
expect() {  # expect STATUS PATTERN CASE
  local status=0 output
  output=$("$together" "$program" "--gtest_filter=$3" --gtest_also_run_disabled_tests 2>&1) || status=$?
  if [ "$status" -ne "$1" ] || ! grep -q -- "$2" <<<"$output"; then
    echo "FAIL: $3 gave status $status and: $output"; failed=1
  fi
}
"$together" --run-all "$program" >/dev/null || { echo "FAIL: a run with failing cases failed itself"; failed=1; }
expect 0 "OK \] S.Passes" S.Passes
expect 1 "one is not two" S.Fails
expect 0 "SKIPPED \] S.Skips" S.Skips
expect 1 "odd" Nums/P.Even/1
expect 1 "did not run" S.Missing
if STUB_DIES=yes "$together" --run-all "$program" >/dev/null 2>&1; then
  echo "FAIL: a program that died passed its run"; failed=1
fi
expect 1 "no results" S.Passes
[ "$failed" -eq 0 ] && echo "every verdict as expected"
exit "$failed"
