/*
 * Checks the JSON form of a recorded walk. fromJSON and load read an array of frame objects, each
 * with a timestamp, a 16-number column-major transform, a tracking state and, for limited
 * tracking, a reason. nextFrame replays the frames in order, and write/toJSON produce text that
 * reads back to identical values. Each refusal throws ARWalkRecordingError, whose message names
 * the bad frame by index. load refuses anything that is not a regular file, and the parser builds
 * frames straight from the text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/JSON.hpp"

namespace arkit {
namespace {

// The last four numbers form the translation column, here zero.
const std::string kIdentity = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]";

// The extra text supplies the tracking keys, so a test can vary or break them. std::to_string
// prints six decimals, so 1 becomes "1.000000", which is how a timestamp shows up in error
// messages.
std::string frameText(double t, const std::string& extra = R"("tracking": "normal")",
                      const std::string& transform = kIdentity) {
    return R"({"timestamp": )" + std::to_string(t) + R"(, "transform": )" + transform + ", " + extra + "}";
}

TEST(ARWalkRecordingTest, reads_every_field_and_writes_what_it_reads) {
    // Frames 1 and 2 share the timestamp 0.5, so equal timestamps are accepted; only a timestamp
    // that goes back is refused, as the bad-input cases show.
    const std::string text = "[" +
                             frameText(0, R"("tracking": "limited", "reason": "initializing")",
                                       "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0.25,1.5,-2,1]") +
                             "," + frameText(0.5, R"("tracking": "limited", "reason": "relocalizing")") +
                             "," + frameText(0.5, R"("tracking": "notAvailable")") + "," + frameText(1) + "]";
    auto recording = ARWalkRecording::fromJSON(text);
    ASSERT_EQ(recording.frames().size(), 4u);
    const auto& first = recording.frames()[0];
    EXPECT_EQ(first.camera.trackingState, ARTrackingState::limited);
    EXPECT_EQ(first.camera.trackingStateReason, ARTrackingStateReason::initializing);
    // Column after column: the translation is the fourth column.
    EXPECT_EQ(first.camera.transform.columns[3], (scn::simd_float4{0.25f, 1.5f, -2, 1}));
    EXPECT_EQ(recording.frames()[1].camera.trackingStateReason, ARTrackingStateReason::relocalizing);
    EXPECT_EQ(recording.frames()[2].camera.trackingState, ARTrackingState::notAvailable);
    EXPECT_EQ(recording.frames()[3].camera.trackingState, ARTrackingState::normal);
    EXPECT_EQ(recording.frames()[3].timestamp, 1.0);

    // Played in order, then nothing.
    for (const auto& f : recording.frames()) EXPECT_EQ(recording.nextFrame()->timestamp, f.timestamp);
    EXPECT_FALSE(recording.nextFrame());

    // A generated walk (floats that are not round numbers) comes back bit for bit through a file.
    ARWalkFrameSource walk({{0.1f, 1.5f, 0.3f}, {2.7f, 1.5f, -1.9f}}, {1.1, 30, 3.3});
    std::vector<ARFrame> frames;
    while (auto f = walk.nextFrame()) frames.push_back(*f);
    // A limited state with its reason on the first frame carries a reason through the file as
    // well; a limited frame without a reason would be refused.
    frames[0].camera.trackingState = ARTrackingState::limited;
    frames[0].camera.trackingStateReason = ARTrackingStateReason::excessiveMotion;
    // The process id keeps parallel test runs apart. The file is removed before the first ASSERT
    // so that a failed assertion cannot leave it behind.
    const auto path =
        std::filesystem::temp_directory_path() / ("wyvo-walk-" + std::to_string(::getpid()) + ".json");
    ARWalkRecording(frames).write(path.string());
    const auto back = ARWalkRecording::load(path.string());
    std::filesystem::remove(path);
    ASSERT_EQ(back.frames().size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(back.frames()[i].timestamp, frames[i].timestamp);
        EXPECT_EQ(back.frames()[i].camera.transform, frames[i].camera.transform);
        EXPECT_EQ(back.frames()[i].camera.trackingState, frames[i].camera.trackingState);
        EXPECT_EQ(back.frames()[i].camera.trackingStateReason, frames[i].camera.trackingStateReason);
    }
}

TEST(ARWalkRecordingTest, refuses_bad_input_naming_the_frame) {
    // Each text is paired with a substring expected in the message, so messages may carry more
    // detail. Several cases fix the order of the checks: the last of two repeated keys counts, an
    // unknown key is reported before a wrongly typed value, and text that is not JSON is reported
    // as such even when an earlier frame is also bad.
    const struct {
        std::string text, message;
    } cases[] = {
        {"not json", "walk recording: "},
        {R"({"timestamp": 0})", "not an array of frames"},
        {"[" + frameText(0) + ", 7]", "frame 1: not an object"},
        {"[" + frameText(0, R"("tracking": "normal", "speed": 1)") + "]", "frame 0: unknown key \"speed\""},
        {"[" + frameText(2) + "," + frameText(1) + "]", "frame 1: \"timestamp\" 1.000000 is before"},
        {"[" + frameText(0, R"("tracking": "normal")", "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0]") + "]",
         "frame 0: \"transform\" is not an array of 16 numbers"},
        {"[" + frameText(0, R"("tracking": "normal")", "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,\"1\"]") + "]",
         "frame 0: \"transform\" is not an array of 16 numbers"},
        {"[" + frameText(0, R"("tracking": "normal")", "[1,0,0,0, 0,1,0,0, 0,0,1,0.5, 0,0,0,1]") + "]",
         "frame 0: the last row of \"transform\" is not 0 0 0 1"},
        {"[" + frameText(0, R"("tracking": "normal")", "[1e39,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]") + "]",
         "frame 0: \"transform\" holds a number that is not finite"},
        {"[" + frameText(0, R"("tracking": "normal", "reason": "initializing")") + "]",
         "frame 0: a \"reason\" goes with \"limited\" tracking only"},
        {"[" + frameText(0, R"("tracking": "limited")") + "]",
         "frame 0: \"limited\" tracking needs a \"reason\""},
        {"[" + frameText(0, R"("tracking": "limited", "reason": "dark")") + "]",
         "frame 0: unknown \"reason\""},
        {"[" + frameText(0, R"("tracking": "good")") + "]", "frame 0: unknown \"tracking\" \"good\""},
        {R"([{"transform": )" + kIdentity + R"(, "tracking": "normal"}])",
         "frame 0: \"timestamp\" is missing"},
        {R"([{"timestamp": "0", "transform": )" + kIdentity + R"(, "tracking": "normal"}])",
         "frame 0: \"timestamp\" is not a number"},
        // Values of every kind where another is expected, nested ones included, and repeated keys (the
        // last value counts).
        {R"([{"timestamp": {"t": [0]}, "transform": )" + kIdentity + R"(, "tracking": "normal"}])",
         "frame 0: \"timestamp\" is not a number"},
        {"[" + frameText(0, R"("tracking": ["normal"])") + "]", "frame 0: \"tracking\" is not a string"},
        {"[" + frameText(0, R"("tracking": "limited", "reason": null)") + "]",
         "frame 0: \"reason\" is not a string"},
        {"[" + frameText(0, R"("tracking": "normal")", "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,[1]]") + "]",
         "frame 0: \"transform\" is not an array of 16 numbers"},
        {"[" + frameText(0, R"("tracking": "normal")", "{\"0\": 1}") + "]",
         "frame 0: \"transform\" is not an array of 16 numbers"},
        {"[" + frameText(0, R"("tracking": "normal")", kIdentity.substr(0, kIdentity.size() - 1) + ",0]") +
             "]",
         "frame 0: \"transform\" is not an array of 16 numbers"},
        {"[" + frameText(0, R"("tracking": "normal", "tracking": "limited")") + "]",
         "frame 0: \"limited\" tracking needs a \"reason\""},
        {"[" + frameText(0) + ", [" + frameText(1) + "]]", "frame 1: not an object"},
        {"[" + frameText(0, R"("tracking": 7, "speed": 1)") + "]", "frame 0: unknown key \"speed\""},
        // Text that is not JSON is named so, even after a bad frame.
        {"[" + frameText(0, R"("tracking": "good")") + ", ]", "walk recording: malformed JSON"},
        {"[" + std::string(70, '[') + std::string(70, ']') + "]",
         "walk recording: JSON nested deeper than 64 levels"},
        {"[1, 2] 3", "walk recording: malformed JSON"},
    };
    // A case that parses without throwing is a failure. Only ARWalkRecordingError is caught, so
    // any other exception type escapes and fails the test.
    for (const auto& c : cases) {
        try {
            (void)ARWalkRecording::fromJSON(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ARWalkRecordingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(ARWalkRecording::load("/nonexistent/walk.json"), ARWalkRecordingError);
    // A device without end is not read at all: only regular files are.
    try {
        // The second argument is a size limit. The file type is checked first, so the endless
        // device is never read and the limit never comes into play.
        ARWalkRecording::load("/dev/zero", 4096);
        ADD_FAILURE() << "accepted";
    } catch (const ARWalkRecordingError& e) {
        EXPECT_STREQ(e.what(), "walk recording /dev/zero: not a regular file (a character device)");
    }
    // Frames made in code keep the same rules.
    ARFrame bad;
    // A default frame set to limited has no reason, and building a recording from frames applies
    // the same check as parsing.
    bad.camera.trackingState = ARTrackingState::limited;
    EXPECT_THROW(ARWalkRecording({bad}), ARWalkRecordingError);
    // An empty array is a valid recording with no frames.
    EXPECT_EQ(ARWalkRecording::fromJSON("[]").frames().size(), 0u);
}

TEST(ARWalkRecordingTest, reads_frames_straight_from_the_text_without_a_general_document) {
    // A recording of compact frames: as a general document each frame would take some 600 bytes for its
    // 80 of text; read straight into frames, it takes the 80 bytes of a frame.
    std::string text = "[";
    // The 2000 compact frames are about 80 bytes of text each.
    for (int i = 0; i < 2000; ++i) {
        text += (i ? "," : "") + std::string(R"({"timestamp":)") + std::to_string(i) +
                R"(,"transform":[1,0,0,0,0,1,0,0,0,0,1,0,)" + std::to_string(i % 7) +
                R"(,0,0,1],"tracking":"normal"})";
    }
    text += "]";
    // The shared reader, were it used, would run out of memory at once.
    ns::JSONMemoryFaultForTesting noMemoryForDocuments(1);
    const auto recording = ARWalkRecording::fromJSON(text);
    ASSERT_EQ(recording.frames().size(), 2000u);
    EXPECT_EQ(recording.frames()[1999].timestamp, 1999);
    // The translation x is i % 7, and for i = 1999 that is 4.
    EXPECT_EQ(recording.frames()[1999].camera.transform.columns[3].x, 1999 % 7);
    // Text written by toJSON parses back into the same number of frames.
    EXPECT_EQ(ARWalkRecording::fromJSON(recording.toJSON()).frames().size(), 2000u);
}

}  // namespace
}  // namespace arkit
