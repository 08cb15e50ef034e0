#!/usr/bin/env bash
# The example host's map mode: arguments it cannot use are refused with a message and status 2; a map
# that reads but shows nothing says why instead of writing a blank picture; a good map is drawn.
#   map_mode.sh path/to/wyvo-host source-dir
set -u
host=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

map="$src/samples/venue/1/maps/level-0.svg"

# ZOOM and DEGREES that cannot be used: status 2, a message naming the argument, no picture.
while IFS='|' read -r zoom degrees what; do
  rm -f "$work/out.png"
  "$host" map "$map" "$work/out.png" "$zoom" "$degrees" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ $status -eq 2 ] || fail "$what: status $status, expected 2"
  grep -q "$what must be a finite number" "$work/stderr" || fail "$what ($zoom $degrees): no message: $(cat "$work/stderr")"
  [ ! -e "$work/out.png" ] || fail "$what ($zoom $degrees): a picture was written"
done <<'CASES'
abc|0|ZOOM
nan|0|ZOOM
inf|0|ZOOM
-inf|0|ZOOM
1e999|0|ZOOM
2x|0|ZOOM
|0|ZOOM
1|text|DEGREES
1|nan|DEGREES
1|infinity|DEGREES
1|1e300|DEGREES
1|-1e39|DEGREES
CASES

# Usable values draw the map.
for args in "0 0" "1.5 30" "-1 -720" "2 1e6"; do
  rm -f "$work/out.png"
  # shellcheck disable=SC2086
  "$host" map "$map" "$work/out.png" $args >"$work/stdout" 2>&1 || fail "map $args: $(cat "$work/stdout")"
  [ -s "$work/out.png" ] || fail "map $args: no picture"
done

# A map that reads without error but whose shapes no class rule styles: it says so and names the rules.
cat >"$work/unstyled.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<style>.Walls{fill:#333;}</style>
<rect class="Units" x="10" y="10" width="50" height="50"/>
</svg>
SVG
rm -f "$work/out.png"
"$host" map "$work/unstyled.svg" "$work/out.png" >"$work/stdout" 2>"$work/stderr" && fail "unstyled map: status 0"
grep -q "the map shows nothing: no shape got a visible style" "$work/stderr" || fail "unstyled map: $(cat "$work/stderr")"
grep -q "class rules of the map's style sheet" "$work/stderr" || fail "unstyled map: no word on class rules"
grep -q 'rules for .Walls but its shapes carry the classes "Units"' "$work/stderr" || fail "unstyled map: $(cat "$work/stderr")"
[ ! -e "$work/out.png" ] || fail "unstyled map: a blank picture was written"

# The reader's own lines reach the console.
cat >"$work/classless.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<style>.Units{fill:#333;}</style>
<rect class="Units" x="10" y="10" width="50" height="50"/>
<rect x="60" y="60" width="20" height="20"/>
</svg>
SVG
"$host" map "$work/classless.svg" "$work/out.png" >"$work/stdout" 2>&1 || fail "classless: $(cat "$work/stdout")"
grep -q "Shape without a class is left out" "$work/stdout" || fail "the reader's log line did not reach the console"

[ $failures -eq 0 ] && echo "map mode: all cases pass"
exit $((failures > 0))
