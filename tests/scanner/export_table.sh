#!/bin/sh
# Checks the export table of TolkTW32.dll: exactly six names, each with a
# leading underscore, at ordinals 1 to 6 in this order.
set -eu
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
expected="1 _TolkGetCaps
2 _TolkGetScannersList
3 _TolkScanToDib
4 _TolkSetSource
5 _TolkSetSourceTWAIN
6 _TolkWhatScannerName"
# Lines of the name table look like "[   0] _TolkGetCaps"; with ordinal
# base 1 the index plus one is the ordinal.
base=$(printf '%s\n' "$dump" | sed -n 's/^Ordinal Base[[:space:]]*//p' | head -n1)
actual=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)$/\1 \2/p' |
  while read -r index name; do echo "$((index + base)) $name"; done)
if [ "$actual" != "$expected" ]; then
  echo "export table differs"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$actual"
  exit 1
fi
echo "1 passed, 0 failed"
