#!/usr/bin/env bash
# The example host's AR run on a copy of the sample files, away from the source tree: the lines a user
# reads come in the run's order, the map position stays by the truth, the one alert is the arrival, and
# the pictures are written. AR samples of another venue are not run: the host names the file and the ids.
#   ar_run.sh path/to/wyvo-host source-dir
set -u
host=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$src/samples" "$work/samples"

"$host" "$work/samples/venue" "$work/out" >"$work/stdout" 2>"$work/stderr" || {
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
if ! grep -q -F "AR samples: $work/samples/ar" "$work/run"; then
  echo "FAIL: the AR samples were not taken from beside the venue folder"
  failures=$((failures + 1))
fi

# The same samples said to be of venue 2: the run is skipped, naming the file and both ids.
sed -i 's/"mapId": "1_10_100"/"mapId": "2_10_100"/' "$work/samples/ar/placement.json"
"$host" "$work/samples/venue" "$work/out2" >"$work/stdout2" 2>"$work/stderr2" || {
  echo "FAIL: the host stopped on samples of another venue: $(cat "$work/stderr2")"
  failures=$((failures + 1))
}
skipped="AR run: skipped ($work/samples/ar/placement.json is of venue 2 (map id \"2_10_100\"), the venue folder's is 1)"
if ! grep -q -x -F "$skipped" "$work/stdout2" || grep -q "Starting localization" "$work/stdout2"; then
  echo "FAIL: samples of another venue: $(grep "^AR run" "$work/stdout2")"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || { echo "--- the run's lines:"; cat "$work/run"; }
[ $failures -eq 0 ] && echo "AR run: the lines come in order"
exit $((failures > 0))
