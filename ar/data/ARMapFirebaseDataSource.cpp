/*
 * Loads AR maps from the realtime database's "maps" node in two reads. getMapName reads the whole
 * node and picks the first key that matches the id. loadMap then reads only that record and
 * converts it into an ARMap. The conversion checks the record's shape and keeps each anchor that
 * converts; optional fields of the wrong type are logged and read as defaults. Every outcome
 * reaches the completion: a map, a database error, or mapUnavailable when no key or record is
 * found. configure must register the named app before any source is built.
 */
#include "ar/data/ARMapFirebaseDataSource.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

#include "ar/common/QXError.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/Database.hpp"
#include "services/realtime-db/DatabaseError.hpp"

namespace wyvo {

namespace {

// Used both when no options are given and when either required key is absent.
constexpr const char* kMissingOptions = "Missing required Firebase options: googleAppID and gcmSenderID";

// Only string values count; a value of any other kind under the key reads as absent.
std::optional<std::string> textOption(const ns::Dict& options, std::string_view key) {
    const ns::Value* v = options.find(key);
    if (v && v->isString()) return *v->asString();
    return std::nullopt;
}

// Only the integer and double kinds count as numbers.
bool isNumber(const ns::Value& v) {
    return v.kind() == ns::Value::Kind::Integer || v.kind() == ns::Value::Kind::Double;
}

// A record whose values are all numbers, with "x" and "y".
std::optional<cg::Point> pointFrom(const ns::Value* value) {
    // Any value that is not a number, even under an extra key, rejects the point: {x: 1, y: 2,
    // label: "a"} gives nothing.
    const ns::Dict* dict = value ? value->asDict() : nullptr;
    if (!dict) return std::nullopt;
    for (const auto& [key, v] : *dict) {
        if (!isNumber(v)) return std::nullopt;
    }
    const ns::Value* x = dict->find("x");
    const ns::Value* y = dict->find("y");
    if (!x || !y) return std::nullopt;
    return cg::Point{x->doubleValue(), y->doubleValue()};
}

// Narrowed to 32 bits; beyond the float range the value becomes an infinity.
float narrowed(double d) {
    // Clamps to an infinity before the cast, so the cast never sees a value outside the float
    // range: 1e39 becomes +infinity.
    if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

DatabaseReference rootReference() {
    // Stops the process when configure has not registered the app.
    auto app = DatabaseApp::app(ARMapFirebaseDataSource::kAppName);
    if (!app) ns::fatalError("Database app QXARSDK is not configured");
    return Database::database(app)->reference();
}

}  // namespace

void ARMapFirebaseDataSource::configure(const std::optional<ns::Dict>& options) {
    // A missing dictionary is fatal, just as a missing required key is.
    if (!options) ns::fatalError(kMissingOptions);
    const auto appID = textOption(*options, "googleAppID");
    const auto senderID = textOption(*options, "gcmSenderID");
    if (!appID || !senderID) ns::fatalError(kMissingOptions);

    DatabaseOptions databaseOptions(*appID, *senderID);
    // Each optional setting is copied only when it is present as text.
    if (auto v = textOption(*options, "apiKey")) databaseOptions.apiKey = v;
    if (auto v = textOption(*options, "projectID")) databaseOptions.projectID = v;
    if (auto v = textOption(*options, "databaseURL")) databaseOptions.databaseURL = v;
    if (auto v = textOption(*options, "storageBucket")) databaseOptions.storageBucket = v;
    // A false result is only logged; the call then returns normally.
    if (!DatabaseApp::configure(kAppName, std::move(databaseOptions))) {
        ns::log("Database app QXARSDK already configured; ignoring");
    }
}

// rootReference runs here, so building a source before configure stops the process.
ARMapFirebaseDataSource::ARMapFirebaseDataSource() : rootRef(rootReference()) {}

// The key must start with the id, and the next character, if any, must not be a digit. For id
// "1_2_3": "1_2_3" and "1_2_3_v2" match, "1_2_34" does not. An empty id never matches.
bool ARMapFirebaseDataSource::keyMatches(std::string_view key, std::string_view id) {
    if (id.empty() || key.compare(0, id.size(), id) != 0) return false;
    if (key.size() == id.size()) return true;
    const char next = key[id.size()];
    return next < '0' || next > '9';
}

void ARMapFirebaseDataSource::getMapName(
    const std::string& id,
    std::function<void(std::optional<std::string>, std::optional<ns::Error>)> completion) const {
    rootRef.child("maps").readOnce(
        [id, completion](const DataSnapshot& maps) {
            // A missing node yields neither a key nor an error; loadMap turns this into
            // mapUnavailable.
            if (!maps.exists()) {
                ns::log("No data found.");
                completion(std::nullopt, std::nullopt);
                return;
            }
            std::optional<std::string> found;
            try {
                // The keys alone are walked: no child is made on the way.
                const auto children = maps.children();
                // Stops at the first match in the snapshot's order, so when several keys match,
                // that order decides.
                for (auto child = children.begin(); child != children.end(); ++child) {
                    // A key the database could not hold (only a hand-made document has one) is skipped.
                    if (keyMatches(child.key(), id) && DatabaseReference::isValidKey(child.key())) {
                        found = std::string(child.key());
                        break;
                    }
                }
            } catch (const std::bad_alloc&) {
                // Running out of memory while walking the keys becomes a tooLarge database error,
                // not a crash.
                const ns::Error error = DatabaseError::make(
                    DatabaseErrorCode::tooLarge, "The maps node is too large for the memory available");
                ns::log(error.localizedDescription());
                completion(std::nullopt, error);
                return;
            }
            // Handed on in a task of its own, so that this read's data (the whole "maps" node) is gone
            // before the record's read is made.
            ns::MainQueue::async([completion, found = std::move(found)] { completion(found, std::nullopt); });
        },
        [completion](const ns::Error& error) {
            ns::log(error.localizedDescription());
            completion(std::nullopt, error);
        });
}

void ARMapFirebaseDataSource::loadMap(const std::string& id, Completion completion) const {
    getMapName(
        id, [root = rootRef, completion](std::optional<std::string> key, std::optional<ns::Error> error) {
            // A failed first read passes its error through unchanged.
            if (error) {
                completion(std::nullopt, std::move(error));
                return;
            }
            if (!key) {
                // No matching key gives mapUnavailable as a platform error with code 6.
                completion(std::nullopt, QXError::mapUnavailable().asError());
                return;
            }
            // The second read fetches just the chosen record, not the whole node.
            root.child("maps").child(*key).readOnce(
                [completion, key = *key](const DataSnapshot& record) {
                    // A record that does not read as a dictionary gives mapUnavailable, not
                    // malformedData.
                    if (const ns::Dict* dict = record.value().asDict()) {
                        std::string problem;
                        auto map = convertDictToARMap(*dict, &problem);
                        if (map) {
                            completion(std::move(map), std::nullopt);
                        } else {
                            // The message names the key and the first problem found, for example:
                            // "metaData.starting2DPoint" is missing.
                            completion(std::nullopt, DatabaseError::make(DatabaseErrorCode::malformedData,
                                                                         "The AR map record \"" + key +
                                                                             "\" is malformed: " + problem));
                        }
                    } else {
                        completion(std::nullopt, QXError::mapUnavailable().asError());
                        ns::log("No userMapping found");
                    }
                },
                [completion](const ns::Error& error) {
                    ns::log(error.localizedDescription());
                    completion(std::nullopt, error);
                });
        });
}

bool ARMapFirebaseDataSource::saveMap(const ARMap&) const {
    return true;
}

std::optional<ARMap> ARMapFirebaseDataSource::convertDictToARMap(const ns::Dict& dictionary,
                                                                 std::string* problem) {
    // The reason is written only when the caller passed a place for it.
    auto refuse = [problem](std::string why) -> std::optional<ARMap> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    const ns::Value* metaValue = dictionary.find("metaData");
    const ns::Value* anchorsValue = dictionary.find("anchors");
    // The checks run in order, and the first one that fails sets the reason.
    if (!metaValue) return refuse("\"metaData\" is missing");
    if (!metaValue->isDict()) return refuse("\"metaData\" is not a record");
    if (!anchorsValue) return refuse("\"anchors\" is missing");
    if (!anchorsValue->isArray()) return refuse("\"anchors\" is not a list");
    const ns::Array& entries = *anchorsValue->asArray();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // One anchor that is not a record rejects the whole map, for example with "anchors[2]" is
        // not a record.
        if (!entries[i].isDict()) return refuse("\"anchors[" + std::to_string(i) + "]\" is not a record");
    }
    std::string metaProblem;
    auto metaData = convertDictToMeta(*metaValue->asDict(), &metaProblem);
    // The prefix supplies the opening quote and the field path that convertDictToMeta's reasons
    // leave out.
    if (!metaData) return refuse("\"metaData." + metaProblem);

    ARMap map;
    map.metaData = *metaData;
    for (const ns::Value& entry : entries) {
        // An anchor that does not convert is dropped silently; the map keeps the others.
        if (auto anchor = convertDictToAnchorItem(*entry.asDict())) map.anchors.push_back(std::move(*anchor));
    }
    // Optional fields of another type read as their defaults; each is named in a line.
    for (auto [key, field] :
         {std::pair{"fullName", &map.fullName}, std::pair{"displayName", &map.displayName}}) {
        // Absent fields stay silent; present fields of the wrong type are logged and left at their
        // default.
        if (const ns::Value* v = dictionary.find(key); v && v->isString()) {
            *field = *v->asString();
        } else if (v) {
            ns::log(std::string("AR map record: \"") + key + "\" is not text; it reads as \"\"");
        }
    }
    // Integer timestamps are widened to double.
    if (const ns::Value* v = dictionary.find("timestamp"); v && isNumber(*v)) {
        map.timestamp = v->doubleValue();
    } else if (v) {
        ns::log("AR map record: \"timestamp\" is not a number; it reads as 0");
    }
    return map;
}

std::optional<ARMapMetadata> ARMapFirebaseDataSource::convertDictToMeta(const ns::Dict& dictionary,
                                                                        std::string* problem) {
    const ns::Value* startValue = dictionary.find("starting2DPoint");
    const auto start = pointFrom(startValue);
    // The reason depends on whether the point is absent or malformed.
    if (!start) {
        if (problem) {
            *problem = startValue ? "starting2DPoint\" is not a record of numbers with \"x\" and \"y\""
                                  : "starting2DPoint\" is missing";
        }
        return std::nullopt;
    }
    float angle = 0;
    // An absent angle reads as 0 without a log line; a non-number is logged.
    if (const ns::Value* v = dictionary.find("originRotationAngle"); v && isNumber(*v)) {
        angle = narrowed(v->doubleValue());
    } else if (v) {
        ns::log("AR map record: \"metaData.originRotationAngle\" is not a number; it reads as 0");
    }
    // The three remaining fields are always 0 from this reader.
    return ARMapMetadata{*start, angle, 0, 0, 0};
}

std::optional<ARAnchorItemData> ARMapFirebaseDataSource::convertDictToAnchorItem(const ns::Dict& dictionary) {
    const ns::Value* id = dictionary.find("id");
    const auto position = pointFrom(dictionary.find("currentPosition"));
    const ns::Value* transform = dictionary.find("originTransform");
    // Lacking any of the id text, the point or the transform list drops the anchor.
    if (!id || !id->isString() || !position || !transform || !transform->isArray()) return std::nullopt;
    std::vector<double> numbers;
    numbers.reserve(transform->asArray()->size());
    for (const ns::Value& n : *transform->asArray()) {
        // A single non-number in the transform drops the whole anchor.
        if (!isNumber(n)) return std::nullopt;
        numbers.push_back(n.doubleValue());
    }
    // A list of the wrong length is kept; Matrix4x4::toSimd later fills short lists from the
    // identity and ignores extra numbers.
    if (numbers.size() != 16) {
        // Kept as stored (the length is not checked), but a transform is 16 numbers: say which anchor.
        ns::log("AR map anchor \"" + *id->asString() + "\": its originTransform holds " +
                std::to_string(numbers.size()) + " numbers, not 16");
    }
    return ARAnchorItemData{*id->asString(), *position, Matrix4x4(std::move(numbers))};
}

}  // namespace wyvo
