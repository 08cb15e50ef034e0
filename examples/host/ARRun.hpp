// The example host's AR run: a user of the sample venue localizes through UserSDK and the AR screen, as
// an application would start it, and closes the screen again.
#pragma once
#include <string>

namespace wyvo::host {

// Runs the AR layer for venue 1, building 10, floor 100 of the sample venue at `venueFolder`: a token
// service on loopback, the stored AR maps of `arSamplesFolder` (ar-maps.json) read as a file database,
// cloud anchors resolved by the simulated service (anchors.json), a WyvoManager for the 2D map and a
// window whose root view controller starts localization through UserSDK. The camera plays the recorded
// opening (walk-opening.json); then the user taps the close button.
//
// Time runs on a manual clock, one camera frame (1/30 s) at a time; before each frame the background work
// started so far (token, set-up, map data, resolves) is let finish, bounded in real time. Prints each
// state as the host hears it, each alert (answered "OK") and the SDK's console lines of the start and the
// close. False on failure.
bool runARLocalization(const std::string& venueFolder, const std::string& arSamplesFolder, const std::string& outDir);

}  // namespace wyvo::host
