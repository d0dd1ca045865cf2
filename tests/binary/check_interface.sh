#!/bin/sh
# check_interface.sh LIBRARY INCLUDE_DIR COMPILER: the library is what its headers say, and nothing more.
set -eu
library=$1 include=$2 compiler=$3
status=0

# expect_none COMPLAINT FINDINGS
expect_none() {
  [ -z "$2" ] || { printf '%s:\n%s\n' "$1" "$2"; status=1; }
}

for header in "$include"/*.h "$include"/veks/*.h; do
  for language in "c -std=c99" "c++ -std=c++11"; do
    echo "#include \"$header\"" | $compiler -x $language -pedantic -Wall -Wextra -Werror -I"$include" -fsyntax-only -
  done
done

declared=$($compiler -E -P -I"$include" "$include/veks.h" | grep -oE '\bveks[A-Z]\w*' | sort -u)
exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sort -u)
[ -n "$exported" ]
expect_none "Declared or exported, but not both" "$(printf '%s\n%s\n' "$declared" "$exported" | sort | uniq -u)"

expect_none "Needs another library" "$(readelf -d "$library" | grep NEEDED | grep -vE '\[lib(vekcore|m|c)\.so' || true)"
expect_none "Uses the heap" "$(nm -D -u "$library" | grep -wE 'malloc|calloc|realloc|aligned_alloc|mmap' || true)"
expect_none "Runs code when loaded" "$(readelf -d "$library" | grep -E '\((INIT|FINI)' || true)"
expect_none "Has mutable data" "$(size -A "$library" | awk '$1 ~ /^\.t?(data|bss)$/ && $2 > 0')"
exit $status
