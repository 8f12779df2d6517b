#!/usr/bin/env bash
# A program that hosts engines built apart from it (JavaScriptCore, WebKit, GTK, the C++ library)
# exports no function of its own: the dynamic linker would bind an engine's calls to a function of
# the same name to the program's copy. Under the sanitizers that copy is instrumented and checks
# the engine's objects against types it was never told of; the sanitizer build died that way in
# JavaScriptCore's VM release, in the program's copy of std::shared_ptr's control block. (Library
# data that the program copied in for its own use is exported, as the linker must.)
#
#   program-exports.sh PROGRAM
set -euo pipefail
program=$1

# Defined functions in the dynamic symbol table: text (T), weak (W) and indirect (i) symbols.
functions=$(nm -D --defined-only "$program" | awk '$2 ~ /^[TWi]$/ { sub(/@.*/, "", $3); print $3 }' | sort -u)
if [ -z "$functions" ]; then
  echo "$(basename "$program") exports no function"
  exit 0
fi
echo "$(basename "$program") exports $(wc -l <<<"$functions") functions; those a loaded library also defines would take its calls:"
while read -r library; do
  nm -D --defined-only "$library" 2>/dev/null | awk '{ sub(/@.*/, "", $3); print $3 }' | sort -u |
    comm -12 - <(echo "$functions") | c++filt | sed "s|^|  $(basename "$library"): |" | head -n 10
done < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
echo "$functions" | head -n 20 | c++filt | sed 's/^/  exported: /'
exit 1
