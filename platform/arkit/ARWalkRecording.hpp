#pragma once
// A recorded AR walk: camera frames kept as JSON and played back in order.
//
// The document is an array of frames, each an object with exactly these keys:
//   "timestamp"  seconds, a finite number; never less than the frame before
//   "transform"  the camera's pose: 16 finite numbers, column after column, whose last row
//                (elements 3, 7, 11 and 15) is 0 0 0 1
//   "tracking"   "notAvailable", "limited" or "normal"
//   "reason"     with "limited" only, and required there: "initializing", "excessiveMotion",
//                "insufficientFeatures" or "relocalizing"
// Bad input is refused with an ARWalkRecordingError naming the frame (counted from 0) and what is
// wrong with it.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arkit/ARFrameSource.hpp"

namespace arkit {

class ARWalkRecordingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ARWalkRecording : public ARFrameSource {
  public:
    ARWalkRecording() = default;
    // Throws ARWalkRecordingError when a frame breaks the rules above.
    explicit ARWalkRecording(std::vector<ARFrame> frames);

    // A recording file may hold this much: over a million frames.
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

    // Both throw ARWalkRecordingError for text that is not a valid recording (or a file that cannot
    // be read, or that holds more than `maxBytes`, whatever kind of file it is).
    static ARWalkRecording fromJSON(std::string_view text);
    static ARWalkRecording load(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

    // The recording as JSON text (one frame a line), and written to a file; write throws
    // ARWalkRecordingError when the file cannot be written.
    std::string toJSON() const;
    void write(const std::string& path) const;

    const std::vector<ARFrame>& frames() const { return frames_; }

    // Plays the frames in order, with their recorded timestamps.
    std::optional<ARFrame> nextFrame() override;
    // Starts playing from the first frame again.
    void rewind() { next_ = 0; }

  private:
    std::vector<ARFrame> frames_;
    std::size_t next_ = 0;
};

}  // namespace arkit
