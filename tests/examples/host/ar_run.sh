#!/usr/bin/env bash
# The example host's AR run on the sample files: the lines a user reads come in the run's order, the map
# position stays by the truth, the one alert is the arrival, and the pictures are written.
#   ar_run.sh path/to/wyvo-host source-dir
set -u
host=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$host" "$src/samples/venue" "$work/out" >"$work/stdout" 2>"$work/stderr" || {
  echo "FAIL: the host stopped: $(cat "$work/stderr")"
  exit 1
}
sed -n '/^AR run:/,/Deinit:/p' "$work/stdout" >"$work/run"

failures=0
expected=(
  'Starting localization'
  'state: fetchingAnchors (heard off the main thread)'
  'state: localizing'
  'state: localized'
  'pins: '
  'search "Nor": '
  'title: Destination: '
  'banner: '
  'arrows stand; walking '
  'Distance: '
  'alert: Alert / Reached Destination'
  'CloudAnchorLocalization cleaup completed'
  'Wyvo cleanup completed'
  'LocalizationSDK cleaup completed'
  'state: finished'
  'Deinit:  ARLocalizationViewController'
)
line=0
for want in "${expected[@]}"; do
  found=$(tail -n +$((line + 1)) "$work/run" | grep -n -F -m1 -- "$want" | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "FAIL: \"$want\" not found after line $line"
    failures=$((failures + 1))
  else
    line=$((line + found))
  fi
done
# Once localized, the user's place on the map stays within 0.5 m of where the camera truly is.
far=$(grep " m apart\$" "$work/run" | awk '{ if ($(NF-2) + 0 > 0.5) print }')
if [ -n "$far" ] || ! grep -q " m apart\$" "$work/run"; then
  echo "FAIL: the map position strays or is never shown: $far"
  failures=$((failures + 1))
fi
for png in ar-localized.png panel-localized.png ar-route.png panel-route.png ar-arrived.png; do
  [ -s "$work/out/$png" ] || { echo "FAIL: $png not written"; failures=$((failures + 1)); }
done
if [ "$(grep -c "alert:" "$work/run")" -ne 1 ]; then
  echo "FAIL: alerts other than the one arrival: $(grep "alert:" "$work/run")"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { echo "--- the run's lines:"; cat "$work/run"; }
[ $failures -eq 0 ] && echo "AR run: the lines come in order"
exit $((failures > 0))
