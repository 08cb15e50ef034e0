/*
 * Turns a placement JSON into three consistent AR sample documents. fromJSON checks every key,
 * type and range, and every problem is thrown through fail() as an ARSamplePlacementError.
 * generateARSamples builds all poses from the parsed placement with a small double-precision,
 * column-major 4x4 matrix type, and narrows to float only when writing frames. The stored map
 * record gets each anchor's origin transform, the scenario gets each anchor's true pose, and the
 * walk gets one camera pose per frame. writeARSamples then puts the three texts on disk through
 * temporary ".partial" files.
 */
#include "tools/ar-sample-gen/ARSampleGenerator.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>

#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/File.hpp"
#include "platform/foundation/JSON.hpp"

namespace wyvo::tools {

namespace {

using Json = nlohmann::ordered_json;

// The longest opening the generator writes, in frames.
constexpr double kMaxFrames = 1e6;
// Map points and offsets beyond this many units are taken for typing errors.
constexpr double kFar = 1e7;

// Every validation failure ends here. The prefix lets a caller tell placement errors apart in the
// message, and the exception unwinds out of fromJSON, so no partly filled placement is ever
// returned.
[[noreturn]] void fail(const std::string& what) { throw ARSamplePlacementError("AR sample placement: " + what); }

// Checks each key of the object against the allowed names by linear scan and throws on the first
// one not listed. The error names the key together with the path `where`, such as
// "placement.floorPose".
void onlyKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        (void)value;
        bool known = false;
        for (const char* name : allowed) known = known || key == name;
        if (!known) fail(where + " has an unknown key \"" + key + "\"");
    }
}

// Returns a reference into `object`, so the result lives only as long as the parsed document. A
// missing key throws instead of yielding null.
const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) fail(where + "." + key + " is missing");
    return *it;
}

const Json& objectAt(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_object()) fail(where + "." + key + " must be an object");
    return value;
}

// Bounds are inclusive and default to ±kFar. In the message, %g gives short text: the bounds 1e-6
// and 1e6 read "must lie between 1e-06 and 1e+06", and 3600 reads "3600".
double numberValue(const Json& value, const std::string& name, double low = -kFar, double high = kFar) {
    if (!value.is_number()) fail(name + " must be a number");
    const double d = value.get<double>();
    if (!std::isfinite(d)) fail(name + " must be finite");
    if (d < low || d > high) {
        char text[160];
        std::snprintf(text, sizeof text, " must lie between %g and %g", low, high);
        fail(name + text);
    }
    return d;
}

double numberAt(const Json& object, const char* key, const std::string& where, double low = -kFar,
                double high = kFar) {
    return numberValue(member(object, key, where), where + "." + key, low, high);
}

// An absent key gives nullopt. A key that is present is fully checked, so a JSON null or an
// out-of-range value still throws rather than being treated as absent.
std::optional<double> optionalNumber(const Json& object, const char* key, const std::string& where, double low,
                                     double high) {
    if (!object.contains(key)) return std::nullopt;
    return numberAt(object, key, where, low, high);
}

std::string textAt(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_string()) fail(where + "." + key + " must be text");
    return value.get<std::string>();
}

// A point must be an object with exactly "x" and "y", both required and within ±kFar.
MapPoint pointAt(const Json& object, const char* key, const std::string& where) {
    const std::string name = where + "." + key;
    const Json& value = objectAt(object, key, where);
    onlyKeys(value, {"x", "y"}, name);
    return {numberAt(value, "x", name), numberAt(value, "y", name)};
}

// --- Rigid transforms in double precision, column after column: m[c][r]. ---

struct Mat4 {
    // Starts as the identity. The index order is m[column][row], so a translation lives in
    // m[3][0..2].
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// Entry (c, r) is row r of a times column c of b, so in a * b the matrix b acts on a point first.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 p;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k][r] * b.m[c][k];
            p.m[c][r] = sum;
        }
    }
    return p;
}

Mat4 translation(double x, double y, double z) {
    Mat4 t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

// The turn about the vertical by `degrees`; a positive angle turns -z towards -x.
Mat4 turn(double degrees) {
    // Column 0 (where x goes) is (c, 0, -s) and column 2 (where z goes) is (s, 0, c). At 90°, -z
    // is sent to (-1, 0, 0), which is -x, and x is sent to -z.
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    Mat4 r;
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// The inverse of a rotation followed by a translation.
Mat4 rigidInverse(const Mat4& t) {
    Mat4 inv;
    for (int c = 0; c < 3; ++c) {
        // The transpose of a rotation is its inverse.
        for (int r = 0; r < 3; ++r) inv.m[c][r] = t.m[r][c];
    }
    for (int r = 0; r < 3; ++r) {
        double sum = 0;
        // This builds (Rᵀ t) for row r. The new translation is its negative, so inv * t leaves
        // every point where it started.
        for (int k = 0; k < 3; ++k) sum += inv.m[k][r] * t.m[3][k];
        inv.m[3][r] = -sum;
    }
    return inv;
}

// The turn is applied first and then the offset, matching M = T(offset) * Ry(yaw).
Mat4 floorPoseOf(const ARSamplePlacement& p) {
    return translation(p.floorOffset[0], p.floorOffset[1], p.floorOffset[2]) * turn(p.floorYawDegrees);
}

// The map frame's position of a map point, in double precision.
void mapPositionOf(const ARSamplePlacement& p, const MapPoint& point, double out[3]) {
    // Map pixels are measured away from the start point, with the sign flipped and scaled. With
    // start (500, 300), point (400, 300) and 50 pixels per metre, x = 2 and z = 0. A point to the
    // right of the start gives negative x.
    out[0] = (p.starting2DPoint.x - point.x) / p.pixelsPerMetre;
    out[1] = 0;
    out[2] = (p.starting2DPoint.y - point.y) / p.pixelsPerMetre;
}

// A pose standing at a map point, turned `yawDegrees` in the map frame, placed in the world by M.
Mat4 standingPose(const ARSamplePlacement& p, const MapPoint& point, double yawDegrees) {
    double q[3];
    mapPositionOf(p, point, q);
    // Used for anchors and for camera frames alike, so both share one map-to-world placement.
    return floorPoseOf(p) * translation(q[0], q[1], q[2]) * turn(yawDegrees);
}

// Each of the 16 entries is narrowed separately. Products and inverses are all done in double
// beforehand, so float rounding does not build up.
scn::simd_float4x4 toFloat(const Mat4& t) {
    scn::simd_float4x4 f;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) f.columns[c][r] = static_cast<float>(t.m[c][r]);
    }
    return f;
}

// --- Writing ---

// Nine decimals: far below the single precision the files are read in, and the same text on every run.
double rounded(double x) {
    // For example, 0.1234567894 becomes 0.123456789. A tiny negative such as -1e-12 rounds to
    // -0.0, which compares equal to 0 and is replaced by +0.0.
    const double r = std::round(x * 1e9) / 1e9;
    return r == 0 ? 0.0 : r;  // never "-0"
}

// A number as JSON: whole numbers without a fraction.
Json number(double x) {
    const double r = rounded(x);
    // A whole value such as 2.0 is emitted as the integer 2, while 2.5 stays a double. The 1e15
    // bound keeps the int64 cast in range and within exact double integers.
    if (r == std::floor(r) && std::fabs(r) < 1e15) return static_cast<std::int64_t>(r);
    return r;
}

Json point(const MapPoint& p) { return Json{{"x", number(p.x)}, {"y", number(p.y)}}; }

// Single-line rendering with ", " and ": " separators. Key order follows insertion because Json is
// ordered_json, and keys go through dump() so they are escaped.
std::string compact(const Json& value) {
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            out += (first ? "" : ", ") + Json(key).dump() + ": " + compact(item);
            first = false;
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + compact(value[i]);
        return out + "]";
    }
    return value.dump();
}

// An empty array counts as all scalars.
bool allScalars(const Json& array) {
    for (const auto& item : array) {
        if (item.is_structured()) return false;
    }
    return true;
}

// Indented JSON that keeps short objects and lists of plain values on one line.
void pretty(const Json& value, std::string& out, std::size_t indent) {
    // A value stays on one line if it is a scalar, an array of scalars of any length, or its
    // compact text fits in 100 columns after the indent. The key prefix written before it is not
    // counted. compact() is recomputed at each nesting level.
    const std::string inlined = compact(value);
    if (!value.is_structured() || (value.is_array() && allScalars(value)) || indent + inlined.size() <= 100) {
        out += inlined;
        return;
    }
    const std::string pad(indent + 2, ' ');
    if (value.is_object()) {
        out += "{\n";
        std::size_t i = 0;
        for (const auto& [key, item] : value.items()) {
            out += pad + Json(key).dump() + ": ";
            pretty(item, out, indent + 2);
            // The pre-increment compares the count of items already written, so every item but the
            // last gets a comma.
            out += ++i < value.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
        out += pad;
        pretty(value[i], out, indent + 2);
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "]";
}

// Pretty text always ends with one newline, so reruns give byte-identical files.
std::string document(const Json& value) {
    std::string out;
    pretty(value, out, 0);
    return out + "\n";
}

}  // namespace

// Checks run in document order and stop at the first failure. Unknown top-level keys are therefore
// reported before any missing or malformed member.
ARSamplePlacement ARSamplePlacement::fromJSON(std::string_view text) {
    std::string error;
    const auto root = ns::parseJSON(text, &error);
    if (!root) fail(error);
    if (!root->is_object()) fail("the document must be a JSON object");
    const std::string top = "placement";
    onlyKeys(*root,
             {"mapId", "fullName", "displayName", "timestamp", "pixelsPerMetre", "floorPose", "starting2DPoint",
              "originRotationAngle", "anchors", "cloudAnchors", "opening"},
             top);

    ARSamplePlacement p;
    p.mapId = textAt(*root, "mapId", top);
    // An empty mapId would make an empty key under "maps" in the written record, so it is refused.
    if (p.mapId.empty()) fail("placement.mapId must not be empty");
    p.fullName = textAt(*root, "fullName", top);
    p.displayName = textAt(*root, "displayName", top);
    p.timestamp = numberAt(*root, "timestamp", top, -1e12, 1e12);
    p.pixelsPerMetre = numberAt(*root, "pixelsPerMetre", top, 1e-6, 1e6);

    const Json& pose = objectAt(*root, "floorPose", top);
    onlyKeys(pose, {"yawDegrees", "offset"}, top + ".floorPose");
    p.floorYawDegrees = numberAt(pose, "yawDegrees", top + ".floorPose", -3600, 3600);
    const Json& offset = member(pose, "offset", top + ".floorPose");
    // The offset must have exactly three elements. Each element is checked only against ±kFar, and
    // all three share one error name.
    if (!offset.is_array() || offset.size() != 3) fail("placement.floorPose.offset must be a list of three numbers");
    for (std::size_t k = 0; k < 3; ++k) p.floorOffset[k] = numberValue(offset[k], "placement.floorPose.offset");

    p.starting2DPoint = pointAt(*root, "starting2DPoint", top);
    p.originRotationAngle = numberAt(*root, "originRotationAngle", top, -3600, 3600);

    const Json& anchors = member(*root, "anchors", top);
    // At least one anchor is required, so the written record never has an empty anchor list.
    if (!anchors.is_array() || anchors.empty()) fail("placement.anchors must be a list of at least one anchor");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const std::string where = "placement.anchors[" + std::to_string(i) + "]";
        const Json& item = anchors[i];
        if (!item.is_object()) fail(where + " must be an object");
        onlyKeys(item, {"id", "at", "yawDegrees"}, where);
        Anchor anchor{textAt(item, "id", where), pointAt(item, "at", where),
                      numberAt(item, "yawDegrees", where, -3600, 3600)};
        if (anchor.id.empty()) fail(where + ".id must not be empty");
        // std::set::insert reports whether the id was new, so a repeated id is caught at its
        // second occurrence.
        if (!ids.insert(anchor.id).second) fail(where + ".id \"" + anchor.id + "\" is listed twice");
        p.anchors.push_back(std::move(anchor));
    }

    const std::string cloud = top + ".cloudAnchors";
    const Json& service = objectAt(*root, "cloudAnchors", top);
    onlyKeys(service, {"token", "resolveRange", "dwellTime", "translationError", "rotationErrorDegrees", "seed"},
             cloud);
    p.token = textAt(service, "token", cloud);
    p.resolveRange = optionalNumber(service, "resolveRange", cloud, 0, 1e6);
    p.dwellTime = optionalNumber(service, "dwellTime", cloud, 0, 1e6);
    p.translationError = optionalNumber(service, "translationError", cloud, 0, 1e3);
    p.rotationErrorDegrees = optionalNumber(service, "rotationErrorDegrees", cloud, 0, 180);
    // The range is exactly that of std::uint32_t. Fractions such as 12.5 are refused, so the cast
    // never truncates.
    if (const auto seed = optionalNumber(service, "seed", cloud, 0, 4294967295.0)) {
        if (*seed != std::floor(*seed)) fail(cloud + ".seed must be a whole number");
        p.seed = static_cast<std::uint32_t>(*seed);
    }

    const std::string walk = top + ".opening";
    const Json& opening = objectAt(*root, "opening", top);
    onlyKeys(opening, {"frameRate", "initializing", "keyframes"}, walk);
    p.frameRate = numberAt(opening, "frameRate", walk, 1e-3, 1000);
    p.initializing = numberAt(opening, "initializing", walk, 0, 1e6);
    const Json& keyframes = member(opening, "keyframes", walk);
    // A non-empty list keeps keyframes.back() valid below and in generateARSamples.
    if (!keyframes.is_array() || keyframes.empty()) fail(walk + ".keyframes must be a list of at least one keyframe");
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        const std::string where = walk + ".keyframes[" + std::to_string(i) + "]";
        const Json& item = keyframes[i];
        if (!item.is_object()) fail(where + " must be an object");
        onlyKeys(item, {"time", "at", "yawDegrees"}, where);
        Keyframe key{numberAt(item, "time", where, 0, 1e6), pointAt(item, "at", where),
                     numberAt(item, "yawDegrees", where, -3600, 3600)};
        // With the first time at 0 and times strictly increasing, the walk's frame times stay
        // ordered and no interpolation span has zero length.
        if (i == 0 && key.time != 0) fail(where + ".time must be 0: the walk starts at its first keyframe");
        if (i > 0 && key.time <= p.keyframes.back().time) fail(where + ".time must be later than the keyframe before");
        p.keyframes.push_back(std::move(key));
    }
    // For example, 30 frames per second over 40000 s would be 1.2e6 frames and is refused.
    // Together with the range of frameRate, this bounds the frame vector's size.
    if (p.keyframes.back().time * p.frameRate > kMaxFrames) fail(walk + " is too long: more than a million frames");
    return p;
}

ARSamplePlacement ARSamplePlacement::load(const std::string& path) {
    std::string error;
    const auto text = ns::readFile(path, &error);
    if (!text) fail("cannot read " + path + ": " + error);
    return fromJSON(*text);
}

// A float copy of M. Generation itself uses the double form from floorPoseOf.
scn::simd_float4x4 ARSamplePlacement::floorPose() const { return toFloat(floorPoseOf(*this)); }

scn::simd_float3 ARSamplePlacement::mapPosition(const MapPoint& p) const {
    double q[3];
    mapPositionOf(*this, p, q);
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
}

// Relies on what fromJSON guarantees: at least one anchor and one keyframe, frameRate > 0, and
// increasing keyframe times.
ARSampleFiles generateARSamples(const ARSamplePlacement& p) {
    ARSampleFiles files;
    const Mat4 floor = floorPoseOf(p);
    // The inverse of the rotation by theta is the same turn by -theta.
    const Mat4 unturn = turn(-p.originRotationAngle);  // R(theta)^-1

    // The stored record: every anchor's origin transform O = A^-1 * M * R(theta)^-1.
    Json anchors = Json::array();
    Json truePoses = Json::array();
    for (const auto& anchor : p.anchors) {
        const Mat4 a = standingPose(p, anchor.at, anchor.yawDegrees);
        // With O = A^-1 * M * R^-1, the product A * O * R collapses to M, so every anchor yields
        // the same map placement.
        const Mat4 o = rigidInverse(a) * floor * unturn;
        Json transform = Json::array();
        for (int c = 0; c < 4; ++c) {
            // Sixteen numbers, column after column, so the last four are the translation followed
            // by 1.
            for (int r = 0; r < 4; ++r) transform.push_back(number(o.m[c][r]));
        }
        anchors.push_back(
            Json{{"id", anchor.id}, {"currentPosition", point(anchor.at)}, {"originTransform", std::move(transform)}});
        // The position is A's translation column. Both turns are about the same vertical axis and
        // the map translation adds no rotation, so the world yaw is the plain sum of the two
        // angles, left unwrapped.
        truePoses.push_back(Json{{"id", anchor.id},
                                 {"position", Json::array({number(a.m[3][0]), number(a.m[3][1]), number(a.m[3][2])})},
                                 {"yawDegrees", number(p.floorYawDegrees + anchor.yawDegrees)}});
    }
    Json record;
    record["fullName"] = p.fullName;
    record["displayName"] = p.displayName;
    record["timestamp"] = number(p.timestamp);
    record["metaData"] = Json{{"starting2DPoint", point(p.starting2DPoint)},
                              {"originRotationAngle", number(p.originRotationAngle)}};
    record["anchors"] = std::move(anchors);
    Json maps;
    maps[p.mapId] = std::move(record);
    // The record is nested as maps → mapId → record, and the whole document is pretty-printed.
    files.arMaps = document(Json{{"maps", std::move(maps)}});

    // The scenario: the anchors' true poses in the session's world.
    Json scenario;
    scenario["token"] = p.token;
    // Optional settings appear in the scenario only when the placement gave them.
    if (p.resolveRange) scenario["resolveRange"] = number(*p.resolveRange);
    if (p.dwellTime) scenario["dwellTime"] = number(*p.dwellTime);
    if (p.translationError) scenario["translationError"] = number(*p.translationError);
    if (p.rotationErrorDegrees) scenario["rotationErrorDegrees"] = number(*p.rotationErrorDegrees);
    // The seed is already a whole uint32, so it is written as it is, not through number().
    if (p.seed) scenario["seed"] = *p.seed;
    scenario["anchors"] = std::move(truePoses);
    files.anchors = document(scenario);

    // The opening: a frame every 1 / frameRate s from the first keyframe to the last, the pose interpolated
    // between keyframes, tracking limited while the session initializes.
    std::vector<arkit::ARFrame> frames;
    const double end = p.keyframes.back().time;
    // One frame per 1/frameRate seconds, counting both ends. With end 2 s at 30 fps, floor(60) + 1
    // gives 61 frames at t = 0 through 2. The 1e-9 keeps a product that lands just under a whole
    // number from losing the last frame.
    const auto count = static_cast<std::size_t>(std::floor(end * p.frameRate + 1e-9)) + 1;
    std::size_t key = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double t = double(k) / p.frameRate;
        while (key + 1 < p.keyframes.size() && p.keyframes[key + 1].time <= t) ++key;
        const auto& from = p.keyframes[key];
        // After the last keyframe, `to` equals `from` and f is 0, so the final pose is held.
        const auto& to = key + 1 < p.keyframes.size() ? p.keyframes[key + 1] : from;
        // For a span from 0 s to 2 s, a frame at t = 0.5 gets f = 0.25.
        const double f = to.time > from.time ? (t - from.time) / (to.time - from.time) : 0.0;
        const MapPoint at{from.at.x + (to.at.x - from.at.x) * f, from.at.y + (to.at.y - from.at.y) * f};
        // Yaw is interpolated on the raw degree values. A span from 350 to 10 therefore sweeps
        // through 180 rather than through 0.
        const double yaw = from.yawDegrees + (to.yawDegrees - from.yawDegrees) * f;
        arkit::ARFrame frame;
        frame.timestamp = t;
        frame.camera.transform = toFloat(standingPose(p, at, yaw));
        // The 1e-9 makes a frame that falls exactly at `initializing` count as tracked. With
        // initializing 1.0 at 30 fps, frames 0 to 29 are limited and frame 30, at t = 1.0, is
        // normal.
        if (t < p.initializing - 1e-9) {
            frame.camera.trackingState = arkit::ARTrackingState::limited;
            frame.camera.trackingStateReason = arkit::ARTrackingStateReason::initializing;
        } else {
            frame.camera.trackingState = arkit::ARTrackingState::normal;
        }
        frames.push_back(frame);
    }
    files.walkOpening = arkit::ARWalkRecording(std::move(frames)).toJSON();
    return files;
}

// Each file is first written beside its target as ".partial" and then renamed over it, so a target
// is never left half written. Files replaced before a failure stay replaced, and the folder must
// already exist.
bool writeARSamples(const ARSampleFiles& files, const std::string& folder, std::string* error) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"ar-maps.json", &files.arMaps}, {"anchors.json", &files.anchors}, {"walk-opening.json", &files.walkOpening}};
    for (const auto& [name, text] : outputs) {
        const std::string path = folder + "/" + name;
        const std::string partial = path + ".partial";
        std::string why;
        if (!ns::writeFile(partial, *text, &why)) {
            if (error) *error = partial + ": " + why;
            std::error_code ignored;
            // The error_code overload keeps cleanup from throwing. The reported error stays the
            // write failure.
            std::filesystem::remove(partial, ignored);
            return false;
        }
        std::error_code ec;
        std::filesystem::rename(partial, path, ec);
        if (ec) {
            if (error) *error = path + ": " + ec.message();
            // `ec` is reused for cleanup after its message has already been copied into `error`.
            std::filesystem::remove(partial, ec);
            return false;
        }
    }
    return true;
}

}  // namespace wyvo::tools
