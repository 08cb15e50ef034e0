/*
 * Reads, checks and writes walk recordings. A recording is a JSON array of frame objects, each
 * with timestamp, a 16-number transform, tracking and, for limited tracking, a reason. fromJSON
 * streams the text through FrameReader, a SAX handler that gathers each frame's members into
 * FrameFields. When a frame's object closes, frameFrom turns those fields into an ARFrame or an
 * error message. The constructor then runs check on every frame, so frames built in code and
 * frames read from files meet the same rules. toJSON writes one compact object per line, and
 * nextFrame replays the frames in order.
 */
#include "platform/arkit/ARWalkRecording.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/File.hpp"
#include "platform/foundation/JSON.hpp"

namespace arkit {

namespace {

using Json = nlohmann::ordered_json;

// Both tables are used by position: entry i names the enum value i, both when reading (cast from
// i) and when writing (cast to an index).
constexpr const char* kStates[] = {"notAvailable", "limited", "normal"};
constexpr const char* kReasons[] = {"none", "initializing", "excessiveMotion", "insufficientFeatures",
                                    "relocalizing"};

[[noreturn]] void refuse(std::size_t index, const std::string& what) {
    throw ARWalkRecordingError("walk recording: frame " + std::to_string(index) + ": " + what);
}

// Flattens the matrix column by column, with i = 4 * column + row, so the JSON transform is
// column-major and index 3 is column 0's w.
float& element(scn::simd_float4x4& m, std::size_t i) {
    return m.columns[i / 4][i % 4];
}
float element(const scn::simd_float4x4& m, std::size_t i) {
    return m.columns[i / 4][i % 4];
}

// The rules every frame of a recording keeps; `previous` is the timestamp of the frame before.
void check(const ARFrame& frame, std::size_t index, std::optional<double> previous) {
    if (!std::isfinite(frame.timestamp)) refuse(index, "\"timestamp\" is not a finite number");
    // Equal timestamps pass; only a step backwards is refused.
    if (previous && frame.timestamp < *previous) {
        refuse(index, "\"timestamp\" " + std::to_string(frame.timestamp) +
                          " is before the previous frame's " + std::to_string(*previous));
    }
    for (std::size_t i = 0; i < 16; ++i) {
        if (!std::isfinite(element(frame.camera.transform, i))) {
            refuse(index, "\"transform\" holds a number that is not finite");
        }
    }
    const auto& row = frame.camera.transform;
    // Each column's w together makes the matrix's last row, which must be exactly 0 0 0 1 for an
    // affine pose.
    if (row.columns[0].w != 0 || row.columns[1].w != 0 || row.columns[2].w != 0 || row.columns[3].w != 1) {
        refuse(index, "the last row of \"transform\" is not 0 0 0 1");
    }
    // Limited tracking and a reason go together in both directions: limited needs a reason other
    // than none, and every other state must have none.
    const bool limited = frame.camera.trackingState == ARTrackingState::limited;
    const bool hasReason = frame.camera.trackingStateReason != ARTrackingStateReason::none;
    if (limited && !hasReason) refuse(index, "\"limited\" tracking needs a \"reason\"");
    if (!limited && hasReason) refuse(index, "a \"reason\" goes with \"limited\" tracking only");
}

// What a frame's object held, as it was read: the last value of each key, and the first key that is not
// one of the four.
struct FrameFields {
    // absent means the key never appeared. other means a value of the wrong sort, such as null, a
    // boolean, a container, or a transform given as a scalar.
    enum class Kind { absent, number, text, other };
    std::optional<std::string> unknownKey;
    Kind timestamp = Kind::absent;
    double timestampValue = 0;
    Kind transform = Kind::absent;  // `number` for an array
    // Counts every element read, even past 16, so an overlong array shows up in frameFrom.
    std::size_t transformCount = 0;
    std::array<double, 16> transformValues{};
    // Marks elements that were not numbers, since their stored value of 0 alone would look valid.
    std::array<bool, 16> transformIsNumber{};
    Kind tracking = Kind::absent;
    std::string trackingText;
    Kind reason = Kind::absent;
    std::string reasonText;
};

// The frame those fields make, checked in the order the fields are named in the header; throws
// ARWalkRecordingError naming what is wrong.
ARFrame frameFrom(const FrameFields& fields, std::size_t index) {
    using Kind = FrameFields::Kind;
    // An unknown key is reported before anything else, even before a missing timestamp.
    if (fields.unknownKey) refuse(index, "unknown key \"" + *fields.unknownKey + "\"");
    ARFrame frame;
    if (fields.timestamp == Kind::absent) refuse(index, "\"timestamp\" is missing");
    if (fields.timestamp != Kind::number) refuse(index, "\"timestamp\" is not a number");
    frame.timestamp = fields.timestampValue;

    if (fields.transform == Kind::absent) refuse(index, "\"transform\" is missing");
    if (fields.transform != Kind::number || fields.transformCount != 16) {
        refuse(index, "\"transform\" is not an array of 16 numbers");
    }
    for (std::size_t i = 0; i < 16; ++i) {
        if (!fields.transformIsNumber[i]) refuse(index, "\"transform\" is not an array of 16 numbers");
        const double value = fields.transformValues[i];
        // Numbers beyond float's range are refused before the cast, with the same message used for
        // non-finite ones.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            refuse(index, "\"transform\" holds a number that is not finite");
        }
        element(frame.camera.transform, i) = static_cast<float>(value);
    }

    if (fields.tracking == Kind::absent) refuse(index, "\"tracking\" is missing");
    if (fields.tracking != Kind::text) refuse(index, "\"tracking\" is not a string");
    bool known = false;
    // The names are distinct, so at most one matches and no break is needed.
    for (std::size_t i = 0; i < std::size(kStates); ++i) {
        if (fields.trackingText == kStates[i]) {
            frame.camera.trackingState = static_cast<ARTrackingState>(i);
            known = true;
        }
    }
    if (!known) refuse(index, "unknown \"tracking\" \"" + fields.trackingText + "\"");

    // The state is checked before the reason's type, so a reason on normal tracking is refused
    // even when it is not a string.
    if (fields.reason != Kind::absent) {
        if (frame.camera.trackingState != ARTrackingState::limited) {
            refuse(index, "a \"reason\" goes with \"limited\" tracking only");
        }
        if (fields.reason != Kind::text) refuse(index, "\"reason\" is not a string");
        known = false;
        // Starts at 1, so a reason written as "none" is refused as unknown.
        for (std::size_t i = 1; i < std::size(kReasons); ++i) {
            if (fields.reasonText == kReasons[i]) {
                frame.camera.trackingStateReason = static_cast<ARTrackingStateReason>(i);
                known = true;
            }
        }
        if (!known) refuse(index, "unknown \"reason\" \"" + fields.reasonText + "\"");
    }
    return frame;
}

// Reads a recording straight into its frames as the parser streams, without a document in between: a frame
// takes its 80 bytes, where a general document of it would take about a kilobyte. Nesting is counted as
// containers open, with the shared reader's limit. After the first bad frame the text is still read to its
// end, so that text that is not JSON is named as such wherever its fault lies.
class FrameReader final : public nlohmann::json_sax<Json> {
  public:
    std::vector<ARFrame> frames;
    std::string parseError;          // the text is not JSON, or nests too deep
    bool notAnArray = false;         // the document is something other than an array
    std::optional<std::string> bad;  // the first bad frame

    // Null, booleans and binary all count as other, so a member holding one of them reads as the
    // wrong type.
    bool null() override { return scalar(FrameFields::Kind::other); }
    bool boolean(bool) override { return scalar(FrameFields::Kind::other); }
    // Every kind of number arrives as a double on the same path.
    bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override { return number(v); }
    bool string(string_t& v) override {
        // text_ points at the parser's string only for this call; member copies the text out of
        // it.
        text_ = &v;
        const bool kept = scalar(FrameFields::Kind::text);
        text_ = nullptr;
        return kept;
    }
    bool binary(binary_t&) override { return scalar(FrameFields::Kind::other); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        // Keys matter only for a frame's own members (depth 2) outside skipped containers. field_
        // then tells member and open where the next value belongs. For a repeated key, the last
        // value wins.
        if (depth_ != 2 || skipFrom_ != 0) return true;
        if (k == "timestamp") {
            field_ = Field::timestamp;
        } else if (k == "transform") {
            field_ = Field::transform;
        } else if (k == "tracking") {
            field_ = Field::tracking;
        } else if (k == "reason") {
            field_ = Field::reason;
        } else {
            field_ = Field::unknown;
            // Only the first unknown key is kept for the message.
            if (!fields_.unknownKey) fields_.unknownKey = k;
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Keeps the first message; returning false stops the parse.
        if (parseError.empty()) parseError = std::string("malformed JSON: ") + e.what();
        return false;
    }

  private:
    enum class Field { timestamp, transform, tracking, reason, unknown };

    // A value in the place the reader is at: the root, an element of the frame list, a member of a frame,
    // or an element of a frame's transform.
    bool scalar(FrameFields::Kind kind, double value = 0) {
        // Values inside a skipped container are ignored.
        if (skipFrom_ != 0) return true;
        if (depth_ == 0) {
            notAnArray = true;
        } else if (depth_ == 1) {
            // A scalar in the list is a frame that is not an object.
            frameIsNotAnObject();
        } else if (depth_ == 2) {
            member(kind, value);
        } else if (depth_ == 3 && inTransform_) {
            transformElement(kind == FrameFields::Kind::number, value);
        }
        return true;
    }
    bool number(double value) { return scalar(FrameFields::Kind::number, value); }

    void member(FrameFields::Kind kind, double value) {
        switch (field_) {
            case Field::timestamp:
                fields_.timestamp = kind;
                fields_.timestampValue = value;
                break;
            case Field::transform:
                // A transform given as a scalar rather than an array is marked other, so frameFrom
                // refuses it.
                fields_.transform = FrameFields::Kind::other;
                break;
            case Field::tracking:
                fields_.tracking = kind;
                // The text is copied only when the value is a string; otherwise the kind alone
                // tells frameFrom it is not one.
                if (text_) fields_.trackingText = *text_;
                break;
            case Field::reason:
                fields_.reason = kind;
                if (text_) fields_.reasonText = *text_;
                break;
            case Field::unknown:
                break;
        }
    }

    void transformElement(bool isNumber, double value) {
        // Only the first 16 values are stored; the count keeps growing so frameFrom can see the
        // true length.
        if (fields_.transformCount < 16) {
            fields_.transformIsNumber[fields_.transformCount] = isNumber;
            fields_.transformValues[fields_.transformCount] = value;
        }
        ++fields_.transformCount;
    }

    void frameIsNotAnObject() {
        // Only the first bad frame's message is kept; reading goes on so that later JSON faults
        // can still be reported.
        if (!bad) bad = "walk recording: frame " + std::to_string(index_) + ": not an object";
        ++index_;
    }

    bool open(bool isObject) {
        // Refused before depth_ grows, so no more than kJSONMaxDepth containers are ever counted
        // as open.
        if (depth_ >= ns::kJSONMaxDepth) {
            parseError = "JSON nested deeper than " + std::to_string(ns::kJSONMaxDepth) + " levels";
            return false;
        }
        ++depth_;
        if (skipFrom_ != 0) return true;
        if (depth_ == 1) {
            // A root object is not an array, and its contents are skipped. A root array simply
            // goes on.
            if (isObject) {
                notAnArray = true;
                skipFrom_ = depth_;
            }
        } else if (depth_ == 2) {
            if (isObject) {
                // Each frame object starts with fresh fields, so nothing carries over from the
                // frame before.
                fields_ = FrameFields();
            } else {
                // An array in place of a frame is refused, and its contents are skipped.
                frameIsNotAnObject();
                skipFrom_ = depth_;
            }
        } else if (depth_ == 3) {
            // Only an array under the transform key is read element by element. Any other
            // container used as a member value is marked other and skipped.
            if (!isObject && field_ == Field::transform) {
                fields_.transform = FrameFields::Kind::number;
                fields_.transformCount = 0;
                // A repeated transform key starts counting again, so the last array given is the
                // one kept.
                fields_.transformIsNumber = {};
                inTransform_ = true;
            } else {
                member(FrameFields::Kind::other, 0);
                skipFrom_ = depth_;
            }
        } else {  // a container inside a transform
            // A container inside the transform counts as one element that is not a number.
            transformElement(false, 0);
            skipFrom_ = depth_;
        }
        return true;
    }

    bool close() {
        // Only closing the container that began the skip ends it; closes nested inside it leave
        // the skip in place.
        if (skipFrom_ == depth_) skipFrom_ = 0;
        if (skipFrom_ == 0) {
            if (depth_ == 3) inTransform_ = false;
            if (depth_ == 2) frameEnds();
        }
        --depth_;
        return true;
    }

    void frameEnds() {
        // Once a frame is bad, later frames are not built, and frames already built are dropped
        // because the whole read will be refused.
        if (!bad) {
            try {
                frames.push_back(frameFrom(fields_, index_));
            } catch (const ARWalkRecordingError& e) {
                bad = e.what();
                frames = {};
            }
        }
        ++index_;
    }

    std::size_t depth_ = 0;     // containers open
    std::size_t skipFrom_ = 0;  // the depth of a container whose contents are not looked at, or 0
    std::size_t index_ = 0;     // of the frame being read
    // True while the open depth-3 container is the transform array.
    bool inTransform_ = false;
    // Set by each member key and left at the last key until the next one.
    Field field_ = Field::unknown;
    FrameFields fields_;
    const string_t* text_ = nullptr;  // the text being placed
};

}  // namespace

ARWalkRecording::ARWalkRecording(std::vector<ARFrame> frames) : frames_(std::move(frames)) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        // Each frame is checked against the timestamp of the one before, so timestamps must never
        // decrease. Frames read from JSON pass through these checks too.
        check(frames_[i], i, i == 0 ? std::nullopt : std::optional<double>(frames_[i - 1].timestamp));
    }
}

ARWalkRecording ARWalkRecording::fromJSON(std::string_view text) {
    FrameReader reader;
    try {
        // The reader reports faults through its fields; the handlers below catch only what escapes
        // it.
        nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::bad_alloc&) {
        throw ARWalkRecordingError("walk recording: too large for the memory available");
    } catch (const nlohmann::json::exception& e) {  // the parser reports through the reader; a safety net
        throw ARWalkRecordingError(std::string("walk recording: malformed JSON: ") + e.what());
    }
    // Refusals come in a fixed order: text that does not parse or nests too deep, then a document
    // that is not an array, then the first bad frame.
    if (!reader.parseError.empty()) throw ARWalkRecordingError("walk recording: " + reader.parseError);
    if (reader.notAnArray)
        throw ARWalkRecordingError("walk recording: the document is not an array of frames");
    if (reader.bad) throw ARWalkRecordingError(*reader.bad);
    return ARWalkRecording(std::move(reader.frames));
}

ARWalkRecording ARWalkRecording::load(const std::string& path, std::size_t maxBytes) {
    std::string error;
    const auto text = ns::readFile(path, &error, maxBytes);
    // The reader's error text is put after the path.
    if (!text) throw ARWalkRecordingError("walk recording " + path + ": " + error);
    return fromJSON(*text);
}

std::string ARWalkRecording::toJSON() const {
    // One object per line, with a comma after each but the last, all inside brackets; an empty
    // recording gives "[\n]\n".
    std::string out = "[\n";
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const auto& frame = frames_[i];
        Json json;
        // ordered_json keeps insertion order, so keys come out as timestamp, transform, tracking,
        // reason.
        json["timestamp"] = frame.timestamp;
        Json transform = Json::array();
        // Each float written as the double it is: read back, it gives the same float.
        for (std::size_t k = 0; k < 16; ++k) transform.push_back(double(element(frame.camera.transform, k)));
        json["transform"] = std::move(transform);
        json["tracking"] = kStates[static_cast<std::size_t>(frame.camera.trackingState)];
        // The reason is written only for limited tracking, matching what check and frameFrom
        // accept.
        if (frame.camera.trackingState == ARTrackingState::limited) {
            json["reason"] = kReasons[static_cast<std::size_t>(frame.camera.trackingStateReason)];
        }
        // dump() with no indent gives each frame as compact JSON on a single line.
        out += "  " + json.dump() + (i + 1 < frames_.size() ? ",\n" : "\n");
    }
    out += "]\n";
    return out;
}

void ARWalkRecording::write(const std::string& path) const {
    std::string error;
    if (!ns::writeFile(path, toJSON(), &error))
        throw ARWalkRecordingError("walk recording " + path + ": " + error);
}

std::optional<ARFrame> ARWalkRecording::nextFrame() {
    if (next_ >= frames_.size()) return std::nullopt;
    // Gives each frame once, in order, then nothing.
    return frames_[next_++];
}

}  // namespace arkit
