#!/usr/bin/env bash
# test-environment.sh <ctest> <build folder>
# Every test given the build's folders gets all of its environment: both folders, and the
# accessibility bridge off for the tests that run the app in a window.
set -euo pipefail
"$1" --test-dir "$2" -N -V | awk -v binary="$2" '
  /^[0-9]+: Test command:/ { env = ""; labels = "" }
  /^[0-9]+:  [A-Za-z_][A-Za-z0-9_]*=/ { sub(/^[0-9]+:  /, ""); env = env "\n" $0 "\n" }
  /^Labels:/ { labels = $0 }
  /^ *Test +#[0-9]+:/ {
    name = $0; sub(/^ *Test +#[0-9]+: /, "", name)
    if (index(env, "\nPRAVIX_SOURCE_DIR=") == 0) next
    checked++
    n = 1; wanted[1] = "PRAVIX_BINARY_DIR=" binary
    if (labels ~ /e2e|desktop/) { wanted[++n] = "GTK_A11Y=none"; wanted[++n] = "WEBKIT_A11Y_BUS_ADDRESS=" }
    for (i = 1; i <= n; i++) {
      if (index(env, "\n" wanted[i] "\n") == 0) { print name " runs without " wanted[i]; failed++ }
    }
  }
  END {
    if (checked == 0) { print "no test was given the build'"'"'s folders"; exit 1 }
    if (failed > 0) exit 1
    print checked " tests have their whole environment"
  }'
