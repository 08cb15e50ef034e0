#include "platform/arkit/ARWalkRecording.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/File.hpp"
#include "platform/foundation/JSON.hpp"

namespace arkit {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kStates[] = {"notAvailable", "limited", "normal"};
constexpr const char* kReasons[] = {"none", "initializing", "excessiveMotion", "insufficientFeatures",
                                    "relocalizing"};

[[noreturn]] void refuse(std::size_t index, const std::string& what) {
    throw ARWalkRecordingError("walk recording: frame " + std::to_string(index) + ": " + what);
}

float& element(scn::simd_float4x4& m, std::size_t i) { return m.columns[i / 4][i % 4]; }
float element(const scn::simd_float4x4& m, std::size_t i) { return m.columns[i / 4][i % 4]; }

// The rules every frame of a recording keeps; `previous` is the timestamp of the frame before.
void check(const ARFrame& frame, std::size_t index, std::optional<double> previous) {
    if (!std::isfinite(frame.timestamp)) refuse(index, "\"timestamp\" is not a finite number");
    if (previous && frame.timestamp < *previous) {
        refuse(index, "\"timestamp\" " + std::to_string(frame.timestamp) + " is before the previous frame's " +
                          std::to_string(*previous));
    }
    for (std::size_t i = 0; i < 16; ++i) {
        if (!std::isfinite(element(frame.camera.transform, i))) {
            refuse(index, "\"transform\" holds a number that is not finite");
        }
    }
    const auto& row = frame.camera.transform;
    if (row.columns[0].w != 0 || row.columns[1].w != 0 || row.columns[2].w != 0 || row.columns[3].w != 1) {
        refuse(index, "the last row of \"transform\" is not 0 0 0 1");
    }
    const bool limited = frame.camera.trackingState == ARTrackingState::limited;
    const bool hasReason = frame.camera.trackingStateReason != ARTrackingStateReason::none;
    if (limited && !hasReason) refuse(index, "\"limited\" tracking needs a \"reason\"");
    if (!limited && hasReason) refuse(index, "a \"reason\" goes with \"limited\" tracking only");
}

ARFrame readFrame(const Json& json, std::size_t index) {
    if (!json.is_object()) refuse(index, "not an object");
    for (const auto& [key, value] : json.items()) {
        if (key != "timestamp" && key != "transform" && key != "tracking" && key != "reason") {
            refuse(index, "unknown key \"" + key + "\"");
        }
    }
    ARFrame frame;
    const auto timestamp = json.find("timestamp");
    if (timestamp == json.end()) refuse(index, "\"timestamp\" is missing");
    if (!timestamp->is_number()) refuse(index, "\"timestamp\" is not a number");
    frame.timestamp = timestamp->get<double>();

    const auto transform = json.find("transform");
    if (transform == json.end()) refuse(index, "\"transform\" is missing");
    if (!transform->is_array() || transform->size() != 16) {
        refuse(index, "\"transform\" is not an array of 16 numbers");
    }
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& number = (*transform)[i];
        if (!number.is_number()) refuse(index, "\"transform\" is not an array of 16 numbers");
        const double value = number.get<double>();
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            refuse(index, "\"transform\" holds a number that is not finite");
        }
        element(frame.camera.transform, i) = static_cast<float>(value);
    }

    const auto tracking = json.find("tracking");
    if (tracking == json.end()) refuse(index, "\"tracking\" is missing");
    if (!tracking->is_string()) refuse(index, "\"tracking\" is not a string");
    const auto& state = tracking->get_ref<const std::string&>();
    bool known = false;
    for (std::size_t i = 0; i < std::size(kStates); ++i) {
        if (state == kStates[i]) {
            frame.camera.trackingState = static_cast<ARTrackingState>(i);
            known = true;
        }
    }
    if (!known) refuse(index, "unknown \"tracking\" \"" + state + "\"");

    const auto reason = json.find("reason");
    if (reason != json.end()) {
        if (frame.camera.trackingState != ARTrackingState::limited) {
            refuse(index, "a \"reason\" goes with \"limited\" tracking only");
        }
        if (!reason->is_string()) refuse(index, "\"reason\" is not a string");
        const auto& text = reason->get_ref<const std::string&>();
        known = false;
        for (std::size_t i = 1; i < std::size(kReasons); ++i) {
            if (text == kReasons[i]) {
                frame.camera.trackingStateReason = static_cast<ARTrackingStateReason>(i);
                known = true;
            }
        }
        if (!known) refuse(index, "unknown \"reason\" \"" + text + "\"");
    }
    return frame;
}

}  // namespace

ARWalkRecording::ARWalkRecording(std::vector<ARFrame> frames) : frames_(std::move(frames)) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        check(frames_[i], i, i == 0 ? std::nullopt : std::optional<double>(frames_[i - 1].timestamp));
    }
}

ARWalkRecording ARWalkRecording::fromJSON(std::string_view text) {
    std::string error;
    const auto json = ns::parseJSON(text, &error);
    if (!json) throw ARWalkRecordingError("walk recording: " + error);
    if (!json->is_array()) throw ARWalkRecordingError("walk recording: the document is not an array of frames");
    std::vector<ARFrame> frames;
    frames.reserve(json->size());
    for (std::size_t i = 0; i < json->size(); ++i) frames.push_back(readFrame((*json)[i], i));
    return ARWalkRecording(std::move(frames));
}

ARWalkRecording ARWalkRecording::load(const std::string& path, std::size_t maxBytes) {
    std::string error;
    const auto text = ns::readFile(path, &error, maxBytes);
    if (!text) throw ARWalkRecordingError("walk recording " + path + ": " + error);
    return fromJSON(*text);
}

std::string ARWalkRecording::toJSON() const {
    std::string out = "[\n";
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const auto& frame = frames_[i];
        Json json;
        json["timestamp"] = frame.timestamp;
        Json transform = Json::array();
        // Each float written as the double it is: read back, it gives the same float.
        for (std::size_t k = 0; k < 16; ++k) transform.push_back(double(element(frame.camera.transform, k)));
        json["transform"] = std::move(transform);
        json["tracking"] = kStates[static_cast<std::size_t>(frame.camera.trackingState)];
        if (frame.camera.trackingState == ARTrackingState::limited) {
            json["reason"] = kReasons[static_cast<std::size_t>(frame.camera.trackingStateReason)];
        }
        out += "  " + json.dump() + (i + 1 < frames_.size() ? ",\n" : "\n");
    }
    out += "]\n";
    return out;
}

void ARWalkRecording::write(const std::string& path) const {
    std::string error;
    if (!ns::writeFile(path, toJSON(), &error)) throw ARWalkRecordingError("walk recording " + path + ": " + error);
}

std::optional<ARFrame> ARWalkRecording::nextFrame() {
    if (next_ >= frames_.size()) return std::nullopt;
    return frames_[next_++];
}

}  // namespace arkit
