#!/usr/bin/env bash
# The example host's localization flow on the sample files: the lines a user reads come in the flow's order,
# with no alert on the way.
#   localization_flow.sh path/to/wyvo-host source-dir
set -u
host=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$host" "$src/samples/venue" "$work/out" >"$work/stdout" 2>"$work/stderr" || {
  echo "FAIL: the host stopped: $(cat "$work/stderr")"
  exit 1
}
sed -n '/^Localization flow:/,/state: finished/p' "$work/stdout" >"$work/flow"

failures=0
expected=(
  'Starting localization of "1_10_100"'
  'state: fetchingAnchors (heard off the main thread)'
  'state: localizing'
  'state: localized'
  'destination chosen: "Tidal Shoes" (100010)'
  'banner: '
  'route to 100010: '
  'banner: [🏁] Head toward 2: Arrive at your destination'
  'arrived'
  'CloudAnchorLocalization cleaup completed'
  'Wyvo cleanup completed'
  'state: finished'
)
line=0
for want in "${expected[@]}"; do
  found=$(tail -n +$((line + 1)) "$work/flow" | grep -n -F -m1 -- "$want" | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "FAIL: \"$want\" not found after line $line"
    failures=$((failures + 1))
  else
    line=$((line + found))
  fi
done
if grep -q "alert:" "$work/flow"; then
  echo "FAIL: an alert was shown: $(grep "alert:" "$work/flow")"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { echo "--- the flow's lines:"; cat "$work/flow"; }
[ $failures -eq 0 ] && echo "localization flow: the lines come in order"
exit $((failures > 0))
