#pragma once
// One reading of the device's compass.
namespace cl {

struct Heading {
    // Degrees clockwise from magnetic north, in [0, 360).
    double magneticHeading = 0;
    // Degrees clockwise from true north; negative when it is not known.
    double trueHeading = -1;
    // Largest error of magneticHeading in degrees; negative when the reading is not valid.
    double headingAccuracy = 0;
    // Seconds on the main run loop's clock when the reading was taken.
    double timestamp = 0;
};

}  // namespace cl
