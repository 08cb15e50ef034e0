// The example host's AR run: a user of the sample venue localizes through UserSDK and the AR screen, as
// an application would start it, searches a shop, walks its arrows to the pin and closes the screen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace wyvo::host {

// The AR map the AR samples are for: its id "<venue>_<building>_<floor>" (placement.json's "mapId") taken
// apart.
struct ARSampleMap {
    std::int64_t venueId = 0;
    std::int64_t buildingId = 0;
    std::int64_t floorId = 0;
};

// Where the AR samples of a venue folder lie: the folder "ar" beside it (samples/ar for samples/venue).
std::string arSamplesBeside(const std::string& venueFolder);

// The AR map of the AR samples in `arSamplesFolder` when they belong to the venue `venueId`; otherwise
// nothing, with the reason in `why`: the file that cannot be read or used, or the file and the ids that
// do not match.
std::optional<ARSampleMap> arSamplesOfVenue(const std::string& arSamplesFolder, std::int64_t venueId,
                                            std::string& why);

// Runs the AR layer for the venue, building and floor of `map` (venue 1, building 10, floor 100 for the
// sample venue) at `venueFolder`: a token service on loopback, the stored AR maps of `arSamplesFolder`
// (ar-maps.json) read as a file database,
// cloud anchors resolved by the simulated service (anchors.json), a WyvoManager for the 2D map and a
// window whose root view controller starts localization through UserSDK.
//
// The camera plays the recorded opening (walk-opening.json); every 2 s the user's place on the 2D map is
// printed beside where the camera truly is (placement.json) and, once localized, the pin count, with
// ar-localized.png and panel-localized.png. Then the user types "Nor" in the search bar, picks the first
// row and, once the route's arrows stand, walks them 1.4 m above the floor at 1.2 m/s, the phone tilted
// toward the floor ahead (a walk generated from the arrows' places, appended to the camera feed), answers
// each alert "OK" and taps the close button. On the way: the search rows, the route's title, each new
// banner instruction, the distance line every 5 s, ar-route.png and panel-route.png mid-route (once the banner
// shows the arrival, the route's last step), and ar-arrived.png with the arrival's alert.
//
// Time runs on a manual clock, one camera frame (1/30 s) at a time; before each frame the background work
// started so far (token, set-up, map data, resolves, arrows) is let finish, bounded in real time. Prints
// each state as the host hears it (with the time on the camera's clock where it matters), each alert and
// the SDK's console lines of the start and the close. PNGs go to `outDir`. False on failure.
bool runARLocalization(const std::string& venueFolder, const std::string& arSamplesFolder, const ARSampleMap& map,
                       const std::string& outDir);

}  // namespace wyvo::host
