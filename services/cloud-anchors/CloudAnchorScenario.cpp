/*
 * Reads a scenario from JSON text or a file, checks every value as it goes and throws
 * CloudAnchorScenarioError at the first bad one; it also builds the upright poses of its anchors.
 * fromJSON parses with a depth limit and refuses unknown keys, both at the top level and in each
 * anchor. It fills the numeric settings through range(), which keeps the struct's defaults for
 * absent keys, then reads the anchor list and refuses repeated ids. load only reads the file
 * within a byte limit and hands the text to fromJSON.
 */
#include "services/cloud-anchors/CloudAnchorScenario.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <sstream>

#include "platform/foundation/File.hpp"
#include "platform/foundation/JSON.hpp"

namespace wyvo {

namespace {

using nlohmann::json;

// A valid scenario nests only root, anchor list, anchor and position, so this limit leaves room
// while refusing deeper text before it is built.
constexpr std::size_t kMaxDepth = 16;

[[noreturn]] void fail(const std::string& what) {
    throw CloudAnchorScenarioError("cloud-anchor scenario: " + what);
}

// Integers pass too, because is_number covers them; `name` appears in the message.
double number(const json& value, const std::string& name) {
    if (!value.is_number()) fail(name + " must be a number");
    const double d = value.get<double>();
    if (!std::isfinite(d)) fail(name + " must be finite");
    return d;
}

double range(const json& object, const char* key, double fallback, double low, double high,
             const std::string& where = "") {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    const double d = number(*it, where + key);
    if (d < low || d > high) {
        std::ostringstream text;
        text << where << key << " must lie between " << low << " and " << high;
        fail(text.str());
    }
    return d;
}

// `where` must carry its own separator (empty at the root, "anchors[i] " for an anchor), since the
// message is appended straight to it.
void onlyKeys(const json& object, const std::set<std::string>& allowed, const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        (void)value;
        if (!allowed.contains(key)) fail(where + "has an unknown key \"" + key + "\"");
    }
}

}  // namespace

// A rotation about y followed by the translation. With yaw 90, c is 0 and s is 1, so column 0 (the
// x axis) becomes (0,0,-1) and column 2 becomes (1,0,0), turning -z towards -x. Column 1 keeps the
// identity's y axis; column 3 holds the position.
scn::simd_float4x4 uprightPose(const scn::simd_float3& position, double yawDegrees) {
    const double yaw = yawDegrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(yaw)), s = static_cast<float>(std::sin(yaw));
    scn::simd_float4x4 m = scn::matrix_identity_float4x4;
    m.columns[0] = {c, 0, -s, 0};
    m.columns[2] = {s, 0, c, 0};
    m.columns[3] = {position.x, position.y, position.z, 1};
    return m;
}

scn::simd_float4x4 CloudAnchorScenario::Anchor::pose() const {
    return uprightPose(position, yawDegrees);
}

const CloudAnchorScenario::Anchor* CloudAnchorScenario::anchor(std::string_view id) const {
    for (const auto& a : anchors) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

CloudAnchorScenario CloudAnchorScenario::fromJSON(std::string_view text) {
    // Deep nesting is refused as it is read: no scenario value nests more than a few levels.
    std::string error;
    auto parsed = ns::parseJSONAs<json>(text, &error, kMaxDepth);
    // A depth-limit message from the parser, recognised by its prefix, is passed on as it is; any
    // other parse error is wrapped.
    if (!parsed) fail(error.rfind("JSON nested deeper", 0) == 0 ? error : "not JSON (" + error + ")");
    const json root = std::move(*parsed);
    if (!root.is_object()) fail("must be a JSON object");
    onlyKeys(
        root,
        {"token", "resolveRange", "dwellTime", "translationError", "rotationErrorDegrees", "seed", "anchors"},
        "");

    CloudAnchorScenario scenario;
    const auto token = root.find("token");
    // The token is required and has no default.
    if (token == root.end() || !token->is_string()) fail("token must be text");
    scenario.token = token->get<std::string>();
    scenario.resolveRange = range(root, "resolveRange", scenario.resolveRange, 0, 1e6);
    scenario.dwellTime = range(root, "dwellTime", scenario.dwellTime, 0, 1e6);
    scenario.translationError = range(root, "translationError", scenario.translationError, 0, 1e3);
    scenario.rotationErrorDegrees =
        range(root, "rotationErrorDegrees", scenario.rotationErrorDegrees, 0, 180);
    // The seed is read as a double within the uint32 range, then checked for a fraction before the
    // cast, so 7.5 fails and 7 becomes 7 without overflow.
    const double seed = range(root, "seed", scenario.seed, 0, 4294967295.0);
    if (seed != std::floor(seed)) fail("seed must be a whole number");
    scenario.seed = static_cast<std::uint32_t>(seed);

    const auto anchors = root.find("anchors");
    if (anchors == root.end() || !anchors->is_array()) fail("anchors must be a list");
    // Ids seen so far; insert reports false for a repeat, which fails the whole scenario.
    std::set<std::string> ids;
    for (std::size_t i = 0; i < anchors->size(); ++i) {
        const json& item = (*anchors)[i];
        const std::string where = "anchors[" + std::to_string(i) + "]";
        if (!item.is_object()) fail(where + " must be an object");
        onlyKeys(item, {"id", "position", "yawDegrees"}, where + " ");
        Anchor anchor;
        const auto id = item.find("id");
        if (id == item.end() || !id->is_string() || id->get<std::string>().empty()) {
            fail(where + ".id must be non-empty text");
        }
        anchor.id = id->get<std::string>();
        if (!ids.insert(anchor.id).second) fail(where + ".id \"" + anchor.id + "\" is listed twice");
        const auto position = item.find("position");
        // Exactly three elements; each must be a finite number.
        if (position == item.end() || !position->is_array() || position->size() != 3) {
            fail(where + ".position must be a list of three numbers");
        }
        float xyz[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const double d = number((*position)[k], where + ".position");
            // Each component is limited to magnitude 1e6 before being narrowed to float.
            if (std::fabs(d) > 1e6) fail(where + ".position lies too far out");
            xyz[k] = static_cast<float>(d);
        }
        anchor.position = {xyz[0], xyz[1], xyz[2]};
        // The yaw is optional (default 0) and may span ten turns either way.
        anchor.yawDegrees = range(item, "yawDegrees", 0, -3600, 3600, where + ".");
        scenario.anchors.push_back(std::move(anchor));
    }
    return scenario;
}

// A failed read, or one over maxBytes, fails with the reader's message.
CloudAnchorScenario CloudAnchorScenario::load(const std::string& path, std::size_t maxBytes) {
    std::string error;
    const auto text = ns::readFile(path, &error, maxBytes);
    if (!text) fail("cannot read " + path + ": " + error);
    return fromJSON(*text);
}

}  // namespace wyvo
