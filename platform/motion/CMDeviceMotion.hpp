#pragma once
// One sample of the device's motion: how the device is turned in the reference frame its updates were
// started with.
namespace cm {

// Frames of reference for the attitude. Z is vertical in each; they differ in where X points.
enum class CMAttitudeReferenceFrame : unsigned {
    xArbitraryZVertical = 1u << 0,           // X wherever the device pointed when updates started
    xArbitraryCorrectedZVertical = 1u << 1,  // the same, with the magnetometer correcting drift
    xMagneticNorthZVertical = 1u << 2,       // X toward magnetic north
    xTrueNorthZVertical = 1u << 3,           // X toward true north
};

// Angles in radians. Pitch turns about the device's X axis: 0 lying flat face up, π/2 held upright
// facing the user. Roll turns about its Y axis. Yaw turns about the vertical: the heading in the
// reference frame.
struct CMAttitude {
    double pitch = 0;
    double roll = 0;
    double yaw = 0;
    bool operator==(const CMAttitude&) const = default;
};

struct CMDeviceMotion {
    CMAttitude attitude;
    // Seconds on the main run loop's clock when the sample was taken.
    double timestamp = 0;
};

}  // namespace cm
