/*
 * Reads a venue bundle, a venue.json document plus the files it names, into an active venue and
 * its route graph. A Loader reads the document in a fixed order: path types, then maps with their
 * waypoints and paths, then buildings and floors. Next it builds the graph, which needs the maps,
 * path types and floor levels. Amenities, destinations and map labels come last and resolve
 * waypoint ids gathered with the maps. Malformed required data throws BundleError, which load()
 * turns into an error result, while missing optional files and unknown references are logged and
 * left out.
 */
#include "corekit/WyvoVenueLoader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "corekit/WyvoRouteGraph.hpp"
#include "platform/foundation/File.hpp"
#include "platform/foundation/JSON.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

using Json = nlohmann::ordered_json;
// Only this version is accepted; a document without "version" is read as this version.
constexpr int kFormatVersion = 1;

struct BundleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every validation failure ends the whole load; load() catches BundleError and returns it as a
// bad-bundle error.
[[noreturn]] void fail(const std::string& what) { throw BundleError(what); }

void note(const std::string& what) { ns::log("Venue bundle: " + what); }

std::string idText(std::int64_t id) { return std::to_string(id); }

// A null value counts as absent, so an optional key may be given as null and a required one then
// fails.
const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// An integer that must fit 64 signed bits: a larger one would wrap around to another id.
std::int64_t int64Of(const Json& v, const std::string& what) {
    // The JSON library holds integers above INT64_MAX as unsigned, so only those need this check
    // before the signed read.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        fail(what + " " + std::to_string(v.get<std::uint64_t>()) + " is beyond the 64-bit integer range");
    return v.get<std::int64_t>();
}

std::int64_t requireInt(const Json& object, const char* key, const std::string& where) {
    const Json* v = member(object, key);
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library, so ids
    // must be written without one.
    if (!v || !v->is_number_integer()) fail(where + ": \"" + key + "\" must be an integer");
    return int64Of(*v, where + ": \"" + key + "\"");
}

std::optional<std::int64_t> optionalInt(const Json& object, const char* key, const std::string& where) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) fail(where + ": \"" + key + "\" must be an integer");
    return int64Of(*v, where + ": \"" + key + "\"");
}

std::optional<double> optionalNumber(const Json& object, const char* key, const std::string& where) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(where + ": \"" + key + "\" must be a number");
    const double d = v->get<double>();
    // Non-finite numbers are refused, so sizes, scales and rotations stay finite downstream.
    if (!std::isfinite(d)) fail(where + ": \"" + key + "\" must be finite");
    return d;
}

double requireNumber(const Json& object, const char* key, const std::string& where) {
    auto d = optionalNumber(object, key, where);
    if (!d) fail(where + ": \"" + key + "\" must be a number");
    return *d;
}

std::optional<std::string> optionalString(const Json& object, const char* key, const std::string& where) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(where + ": \"" + key + "\" must be a text");
    return v->get<std::string>();
}

std::string requireString(const Json& object, const char* key, const std::string& where) {
    auto s = optionalString(object, key, where);
    if (!s) fail(where + ": \"" + key + "\" must be a text");
    return *s;
}

const Json& requireArray(const Json& object, const char* key, const std::string& where) {
    // An absent or null array reads as the shared empty array, so every list in the document is
    // optional and only a value that is not an array fails.
    static const Json empty = Json::array();
    const Json* v = member(object, key);
    if (!v) return empty;
    if (!v->is_array()) fail(where + ": \"" + key + "\" must be an array");
    return *v;
}

const Json& requireObjectItem(const Json& item, const std::string& where) {
    if (!item.is_object()) fail(where + " must be an object");
    return item;
}

std::vector<std::int64_t> intList(const Json& object, const char* key, const std::string& where) {
    std::vector<std::int64_t> out;
    for (const auto& v : requireArray(object, key, where)) {
        if (!v.is_number_integer()) fail(where + ": \"" + key + "\" must hold integers");
        out.push_back(int64Of(v, where + ": \"" + key + "\""));
    }
    return out;
}

// Shared by load and referencedFiles; it checks only the top-level shape and the version.
Json parseDocument(const std::string& text) {
    std::string error;
    auto parsed = ns::parseJSON(text, &error);
    if (!parsed) fail("venue.json is not valid JSON (" + error + ")");
    Json doc = std::move(*parsed);
    if (!doc.is_object()) fail("venue.json must hold an object");
    if (auto version = optionalInt(doc, "version", "venue"); version && *version != kFormatVersion)
        fail("unsupported format version " + idText(*version));
    return doc;
}

// Joins with exactly one slash unless base already ends in one, and an empty base returns rel
// unchanged. Example: ("bundle", "maps/a.svg") gives "bundle/maps/a.svg".
std::string joinPath(const std::string& base, const std::string& rel) {
    if (base.empty()) return rel;
    if (base.back() == '/') return base + rel;
    return base + "/" + rel;
}

// One load of one document. It holds the venue being built and the tables later steps need:
// waypoints by id, floor ids already used, and each map's floor level. read_ is a reference, so
// the reader must outlive the Loader; load() keeps both in its own scope.
class Loader {
public:
    Loader(const WyvoVenueLoader::FileReader& read, std::string resourceBase)
        : read_(read), resourceBase_(std::move(resourceBase)) {}

    WyvoActiveVenuePtr run(const std::string& text) {
        const Json doc = parseDocument(text);
        venue_ = std::make_shared<WyvoActiveVenue>();
        venue_->id = requireInt(doc, "id", "venue");
        venue_->name = optionalString(doc, "name", "venue").value_or("");
        if (auto t = optionalInt(doc, "labelType", "venue")) venue_->labelType = static_cast<int>(*t);
        if (const Json* c = member(doc, "clustering")) {
            if (!c->is_boolean()) fail("venue: \"clustering\" must be true or false");
            venue_->clustering = c->get<bool>();
        }
        if (const Json* t = member(doc, "mapTemplate")) {
            if (!t->is_object()) fail("venue: \"mapTemplate\" must be an object");
            venue_->mapTemplateData = ns::Value::fromJSON(*t);
        }
        // Path types come before maps, whose paths are checked against them. readBuildings fills
        // levelOfMap_, which buildGraph reads.
        readPathTypes(doc);
        readMaps(doc);
        readBuildings(doc);
        buildGraph(doc);
        readAmenities(doc);
        readDestinations(doc);
        readMapLabels(doc);
        return venue_;
    }

private:
    std::optional<std::string> readFile(const std::string& rel) {
        // An unsafe path reads as missing, so callers that tolerate missing files also skip paths
        // that leave the bundle.
        if (!WyvoVenueLoader::isSafeRelativePath(rel)) return std::nullopt;
        return read_(rel);
    }

    // Unlike readFile, an unsafe or missing path here fails the whole load.
    std::string requireFile(const std::string& rel, const std::string& where) {
        if (!WyvoVenueLoader::isSafeRelativePath(rel)) fail(where + ": file path \"" + rel + "\" leaves the bundle");
        auto bytes = read_(rel);
        if (!bytes) fail(where + ": missing file " + rel);
        return std::move(*bytes);
    }

    // An icon or picture: left out (with a log line) when it is missing.
    std::string optionalFile(const Json& object, const char* key, const std::string& where) {
        // Returns the file's content, not its path; the empty string is returned when there is no
        // file.
        auto rel = optionalString(object, key, where);
        if (!rel) return {};
        auto bytes = readFile(*rel);
        if (!bytes) {
            note(where + ": missing file " + *rel + ", left out");
            return {};
        }
        return std::move(*bytes);
    }

    WyvoWaypointPtr waypoint(std::int64_t id) const {
        auto it = waypoints_.find(id);
        return it == waypoints_.end() ? nullptr : it->second;
    }

    // Waypoints by id with the unknown ones left out, grouped by map into locations.
    std::vector<WyvoWaypointPtr> resolveWaypoints(const std::vector<std::int64_t>& ids, const std::string& where,
                                                  std::vector<WyvoLocation>* locations) {
        std::vector<WyvoWaypointPtr> out;
        for (auto id : ids) {
            auto w = waypoint(id);
            if (!w) {
                note(where + " names unknown waypoint " + idText(id) + ", left out");
                continue;
            }
            out.push_back(w);
            if (locations) {
                auto it = std::find_if(locations->begin(), locations->end(),
                                       [&](const WyvoLocation& l) { return l.mapId == *w->mapId; });
                if (it == locations->end()) {
                    locations->push_back({*w->mapId, {}});
                    it = locations->end() - 1;
                }
                it->waypointIds.push_back(id);
            }
        }
        return out;
    }

    void readUris(const Json& object, WyvoUriCollection& uris, const std::string& where) {
        for (const auto& item : requireArray(object, "uris", where)) {
            const auto& u = requireObjectItem(item, where + " uri");
            const std::string type = requireString(u, "type", where + " uri");
            const std::string path = requireString(u, "path", where + " uri");
            // The file is only checked for existence and its content is discarded. The uri keeps
            // the path joined to resourceBase_.
            if (!readFile(path)) {
                note(where + ": missing file " + path + ", left out");
                continue;
            }
            uris.add(std::make_shared<WyvoUri>(WyvoUri{std::nullopt, type, joinPath(resourceBase_, path)}));
        }
    }

    void readPathTypes(const Json& doc) {
        for (const auto& item : requireArray(doc, "pathTypes", "venue")) {
            const auto& o = requireObjectItem(item, "path type");
            auto type = std::make_shared<WyvoPathType>();
            type->id = requireInt(o, "id", "path type");
            const std::string where = "path type " + idText(type->id);
            type->name = optionalString(o, "name", where).value_or("");
            type->accessibility = optionalInt(o, "accessibility", where).value_or(0);
            type->cost = optionalNumber(o, "cost", where).value_or(0);
            // Negative costs are refused; a connection's cost is built from this value times the
            // floors crossed.
            if (type->cost < 0) fail(where + ": \"cost\" must not be negative");
            type->svg = optionalFile(o, "icon", where);
            if (!venue_->pathTypes.add(type)) fail("duplicate path type id " + idText(type->id));
        }
        // Path type 1 is what map paths given as [from, to] use, so a walkway with accessibility 0
        // and cost 0 is added when the document has none.
        if (!venue_->pathTypes.getById(1)) {
            auto walkway = std::make_shared<WyvoPathType>();
            walkway->id = 1;
            walkway->name = "Walkway";
            venue_->pathTypes.add(walkway);
        }
    }

    void readMaps(const Json& doc) {
        for (const auto& item : requireArray(doc, "maps", "venue")) {
            const auto& o = requireObjectItem(item, "map");
            auto map = std::make_shared<WyvoMap>();
            map->id = requireInt(o, "id", "map");
            const std::string where = "map " + idText(map->id);
            // The duplicate check runs before any file of the map is read; the map joins the venue
            // only after its waypoints and paths are read.
            if (venue_->maps.getById(map->id)) fail("duplicate map id " + idText(map->id));
            map->name = optionalString(o, "name", where).value_or("");
            map->svgFile = requireString(o, "svg", where);
            map->svg = requireFile(map->svgFile, where);
            map->width = requireNumber(o, "width", where);
            map->height = requireNumber(o, "height", where);
            if (map->width <= 0 || map->height <= 0) fail(where + ": width and height must be positive");
            map->mmPerPixel = optionalNumber(o, "mmPerPixel", where);
            if (map->mmPerPixel && *map->mmPerPixel <= 0) fail(where + ": \"mmPerPixel\" must be positive");
            for (const auto& w : requireArray(o, "waypoints", where)) {
                // Each waypoint is [id, x, y]. Ids must be unique across all maps, since
                // waypoints_ covers the whole venue.
                if (!w.is_array() || w.size() != 3 || !w[0].is_number_integer() || !w[1].is_number() ||
                    !w[2].is_number())
                    fail(where + ": a waypoint must be [id, x, y]");
                const double x = w[1].get<double>(), y = w[2].get<double>();
                if (!std::isfinite(x) || !std::isfinite(y)) fail(where + ": waypoint coordinates must be finite");
                auto wp = std::make_shared<WyvoWaypoint>(int64Of(w[0], where + ": waypoint id"), map->id, x, y);
                if (!waypoints_.emplace(*wp->id, wp).second) fail("duplicate waypoint id " + idText(*wp->id));
                map->waypoints.add(wp);
            }
            for (const auto& p : requireArray(o, "paths", where)) {
                if (!p.is_array() || p.size() < 2 || p.size() > 3) fail(where + ": a path must be [from, to] or [from, to, pathTypeId]");
                for (const auto& v : p) {
                    if (!v.is_number_integer()) fail(where + ": a path must hold integer ids");
                }
                auto path = std::make_shared<WyvoMapPath>();
                // The third element, when present, names the path's type; otherwise it is the
                // walkway, 1.
                path->waypointIds = {int64Of(p[0], where + ": path waypoint id"), int64Of(p[1], where + ": path waypoint id")};
                path->pathTypeId = p.size() == 3 ? int64Of(p[2], where + ": path type id") : 1;
                bool good = true;
                // Both ends are checked, so a path with two bad ends logs twice. A path whose ends
                // are not both on this map is left out.
                for (auto id : path->waypointIds) {
                    if (!map->waypoints.getById(id)) {
                        note(where + ": path names waypoint " + idText(id) + " that is not on the map, left out");
                        good = false;
                    }
                }
                if (good && !venue_->pathTypes.getById(path->pathTypeId)) {
                    note(where + ": path names unknown path type " + idText(path->pathTypeId) + ", left out");
                    good = false;
                }
                if (good) map->paths.add(path);
            }
            venue_->maps.add(map);
        }
    }

    void readBuildings(const Json& doc) {
        const auto& list = requireArray(doc, "buildings", "venue");
        if (list.empty()) fail("venue has no buildings");
        for (const auto& item : list) {
            const auto& o = requireObjectItem(item, "building");
            auto building = std::make_shared<WyvoBuilding>();
            building->id = requireInt(o, "id", "building");
            const std::string where = "building " + idText(building->id);
            building->name = optionalString(o, "name", where).value_or("");
            for (const auto& f : requireArray(o, "floors", where)) {
                const auto& fo = requireObjectItem(f, where + " floor");
                auto floor = std::make_shared<WyvoFloor>();
                floor->id = requireInt(fo, "id", where + " floor");
                const std::string fwhere = "floor " + idText(floor->id);
                // Floor ids must be unique across all buildings; floorIds_ tracks them because
                // each building's collection holds only its own floors.
                if (!floorIds_.insert(floor->id).second) fail("duplicate floor id " + idText(floor->id));
                floor->name = optionalString(fo, "name", fwhere).value_or("");
                floor->level = optionalInt(fo, "level", fwhere).value_or(0);
                floor->buildingId = building->id;
                if (auto mapId = optionalInt(fo, "mapId", fwhere)) {
                    floor->map = venue_->maps.getById(*mapId);
                    if (!floor->map) fail(fwhere + " names unknown map " + idText(*mapId));
                    // emplace keeps the first level when several floors name the same map. A map
                    // named by no floor gets level 0 in the graph.
                    levelOfMap_.emplace(*mapId, static_cast<double>(floor->level));
                }
                building->floors.add(floor);
            }
            // The default must be one of the floors just read, and the same holds for the venue's
            // default building below.
            if (auto d = optionalInt(o, "defaultFloorId", where)) {
                if (!building->floors.getById(*d)) fail(where + ": default floor " + idText(*d) + " is not one of its floors");
                building->floors.setDefaultId(d);
            }
            if (!venue_->buildings.add(building)) fail("duplicate building id " + idText(building->id));
        }
        if (auto d = optionalInt(doc, "defaultBuildingId", "venue")) {
            if (!venue_->buildings.getById(*d)) fail("venue: default building " + idText(*d) + " is unknown");
            venue_->buildings.setDefaultId(d);
        }
    }

    // Graph indexes follow the collections' getAll() order. typeByIndex and mapByIndex turn a
    // graph index back into its object, while typeIndex and mapIndex turn an id into its index.
    void buildGraph(const Json& doc) {
        auto graph = std::make_shared<WyvoRouteGraph>();
        std::vector<WyvoPathTypePtr> typeByIndex;
        std::unordered_map<std::int64_t, std::uint32_t> typeIndex;
        for (const auto& t : venue_->pathTypes.getAll()) {
            typeIndex[t->id] = graph->addPathType(t->accessibility);
            typeByIndex.push_back(t);
        }
        std::vector<WyvoMapPtr> mapByIndex;
        std::unordered_map<std::int64_t, std::uint32_t> mapIndex;
        for (const auto& m : venue_->maps.getAll()) {
            // mmPerPixel is in millimetres and the graph wants metres, so 50 mm per pixel becomes
            // 0.05. Without it, 0.01 is used.
            const double mPerPx = m->mmPerPixel ? *m->mmPerPixel / 1000.0 : 0.01;
            auto level = levelOfMap_.find(m->id);
            mapIndex[m->id] = graph->addMap(m->id, mPerPx, level == levelOfMap_.end() ? 0.0 : level->second);
            mapByIndex.push_back(m);
        }
        for (const auto& m : venue_->maps.getAll()) {
            // readMaps refuses duplicate waypoint ids, so each waypoint here gets a node of its
            // own.
            for (const auto& w : m->waypoints.getAll()) graph->addNode(*w->id, mapIndex[m->id], w->x(), w->y());
        }
        for (const auto& m : venue_->maps.getAll()) {
            for (const auto& p : m->paths.getAll()) {
                // Both ends were checked against the map in readMaps. The cost is left to its
                // default, the length times the map's scale.
                graph->addEdge(graph->indexOf(p->waypointIds[0]), graph->indexOf(p->waypointIds[1]),
                               typeIndex[p->pathTypeId]);
            }
        }
        for (const auto& item : requireArray(doc, "connections", "venue")) {
            const auto& o = requireObjectItem(item, "connection");
            const auto typeId = requireInt(o, "pathTypeId", "connection");
            auto type = venue_->pathTypes.getById(typeId);
            if (!type) {
                note("connection names unknown path type " + idText(typeId) + ", left out");
                continue;
            }
            // Unknown stops are logged and left out, and the mover's icon locations collect the
            // remaining stops grouped by map.
            auto stops = resolveWaypoints(intList(o, "waypointIds", "connection"),
                                          "connection of path type " + idText(typeId), nullptr);
            auto& locations = type->locations;
            for (const auto& w : stops) {
                auto it = std::find_if(locations.begin(), locations.end(),
                                       [&](const WyvoLocation& l) { return l.mapId == *w->mapId; });
                if (it == locations.end()) {
                    locations.push_back({*w->mapId, {}});
                    it = locations.end() - 1;
                }
                it->waypointIds.push_back(*w->id);
            }
            // Every pair of stops is joined, so a mover with k stops adds k(k-1)/2 edges; four
            // stops give six.
            for (std::size_t i = 0; i < stops.size(); ++i) {
                for (std::size_t j = i + 1; j < stops.size(); ++j) {
                    const auto a = graph->indexOf(*stops[i]->id);
                    const auto b = graph->indexOf(*stops[j]->id);
                    // The mover's cost is multiplied by the levels crossed, with a minimum of one.
                    // A cost-20 mover from level 0 to level 3 costs 60, and between two maps on
                    // the same level it costs 20.
                    const double levels = std::abs(graph->levelOf(graph->mapOf(a)) - graph->levelOf(graph->mapOf(b)));
                    double cost = type->cost * std::max(1.0, levels);
                    // Two stops on the same map also pay the straight walk between them in metres,
                    // at the same scale used for the map's segments.
                    if (graph->mapOf(a) == graph->mapOf(b)) {
                        cost += std::hypot(graph->xOf(a) - graph->xOf(b), graph->yOf(a) - graph->yOf(b)) *
                                (mapByIndex[graph->mapOf(a)]->mmPerPixel ? *mapByIndex[graph->mapOf(a)]->mmPerPixel / 1000.0 : 0.01);
                    }
                    graph->addEdge(a, b, typeIndex[typeId], cost);
                }
            }
        }
        graph->finish();
        // Separate parts are reported but not refused. parts[1] is the second largest, so its
        // first node gives an example waypoint that cannot be reached from the largest part.
        const auto parts = graph->components();
        if (parts.size() > 1) {
            std::size_t cut = 0;
            for (std::size_t i = 1; i < parts.size(); ++i) cut += parts[i].size();
            note("the waypoint graph has " + std::to_string(parts.size()) + " separate parts; " + std::to_string(cut) +
                 " waypoints cannot be reached from the largest (for example waypoint " +
                 idText(graph->idOf(parts[1].front())) + ")");
        }
        venue_->attachRouteGraph(graph, std::move(typeByIndex), std::move(mapByIndex));
    }

    void readAmenities(const Json& doc) {
        for (const auto& item : requireArray(doc, "amenities", "venue")) {
            const auto& o = requireObjectItem(item, "amenity");
            auto amenity = std::make_shared<WyvoAmenity>();
            amenity->id = requireInt(o, "id", "amenity");
            const std::string where = "amenity " + idText(amenity->id);
            amenity->name = optionalString(o, "name", where).value_or("");
            amenity->svg = optionalFile(o, "icon", where);
            // Only the grouped locations are kept for an amenity; the resolved waypoint list is
            // dropped.
            resolveWaypoints(intList(o, "waypointIds", where), where, &amenity->locations);
            if (!venue_->amenities.add(amenity)) fail("duplicate amenity id " + idText(amenity->id));
        }
    }

    void readDestinations(const Json& doc) {
        for (const auto& item : requireArray(doc, "destinations", "venue")) {
            const auto& o = requireObjectItem(item, "destination");
            auto d = std::make_shared<WyvoDestination>();
            d->id = requireInt(o, "id", "destination");
            const std::string where = "destination " + idText(d->id);
            // A destination's name, description and category stay absent when not given, unlike
            // the empty-text default of the other records.
            d->name = optionalString(o, "name", where);
            d->description = optionalString(o, "description", where);
            d->category = optionalString(o, "category", where);
            for (const auto& k : requireArray(o, "keywords", where)) {
                if (!k.is_string()) fail(where + ": \"keywords\" must hold texts");
                d->keywords.push_back(k.get<std::string>());
            }
            d->displayMode = optionalInt(o, "displayMode", where).value_or(0);
            d->waypoints = resolveWaypoints(intList(o, "waypointIds", where), where, &d->locations);
            readUris(o, d->uris, where);
            if (const Json* e = member(o, "extensors")) {
                if (!e->is_object()) fail(where + ": \"extensors\" must be an object");
                d->extensors = ns::Dict::fromJSON(*e);
            }
            if (!venue_->destinations.add(d)) fail("duplicate destination id " + idText(d->id));
        }
    }

    void readMapLabels(const Json& doc) {
        for (const auto& item : requireArray(doc, "mapLabels", "venue")) {
            const auto& o = requireObjectItem(item, "map label");
            auto label = std::make_shared<WyvoMapLabel>();
            label->id = requireInt(o, "id", "map label");
            const std::string where = "map label " + idText(label->id);
            label->name = optionalString(o, "name", where).value_or("");
            // The label's svg is set only when the file was read and is not empty; otherwise it
            // keeps its default.
            if (member(o, "svg")) {
                auto svg = optionalFile(o, "svg", where);
                if (!svg.empty()) label->svg = std::move(svg);
            }
            readUris(o, label->uris, where);
            for (const auto& i : requireArray(o, "instances", where)) {
                const auto& io = requireObjectItem(i, where + " placement");
                auto inst = std::make_shared<WyvoMapLabelInstance>();
                inst->id = requireInt(io, "id", where + " placement");
                inst->mapId = requireInt(io, "mapId", where + " placement");
                // Placements on unknown maps are logged and skipped, but a placement with a
                // malformed position fails the whole load.
                if (!venue_->maps.getById(inst->mapId)) {
                    note(where + " is placed on unknown map " + idText(inst->mapId) + ", left out");
                    continue;
                }
                const auto& pos = requireArray(io, "position", where + " placement");
                if (pos.size() != 2 || !pos[0].is_number() || !pos[1].is_number())
                    fail(where + ": a placement's \"position\" must be [x, y]");
                inst->position = {pos[0].get<double>(), pos[1].get<double>()};
                inst->rotation = optionalNumber(io, "rotation", where).value_or(0);
                if (!label->mapLabelInstances.add(inst)) fail(where + ": duplicate placement id " + idText(inst->id));
            }
            if (!venue_->mapLabels.add(label)) fail("duplicate map label id " + idText(label->id));
        }
    }

    const WyvoVenueLoader::FileReader& read_;
    std::string resourceBase_;
    WyvoActiveVenuePtr venue_;
    std::unordered_map<std::int64_t, WyvoWaypointPtr> waypoints_;
    std::set<std::int64_t> floorIds_;
    std::unordered_map<std::int64_t, double> levelOfMap_;
};

}  // namespace

// Refuses empty and absolute paths, backslashes, colons and NUL. It then checks each
// slash-separated part and refuses empty parts, "." and "..". Example: "maps/a.svg" passes, while
// "maps//a.svg", "maps/" and "../a.svg" fail.
bool WyvoVenueLoader::isSafeRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const auto part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The loader's own errors and the JSON library's exceptions, such as reading a value as the wrong
// type, both become a bad-bundle error. Any other exception leaves this function.
WyvoVenueLoader::Result WyvoVenueLoader::load(const std::string& venueJson, const FileReader& read,
                                              const std::string& resourceBase) {
    try {
        Loader loader(read, resourceBase);
        return {loader.run(venueJson), nullptr};
    } catch (const BundleError& e) {
        return {nullptr, WyvoError::initWithErrorType(kWyvoErrorBadBundle, std::string("Invalid venue bundle: ") + e.what(),
                                                      std::nullopt)};
    } catch (const nlohmann::json::exception& e) {
        return {nullptr, WyvoError::initWithErrorType(kWyvoErrorBadBundle, std::string("Invalid venue bundle: ") + e.what(),
                                                      std::nullopt)};
    }
}

// A missing venue.json is reported as not found rather than as a bad bundle. folder is both the
// reader's root and the resource base, so uri paths come out as folder/rel.
WyvoVenueLoader::Result WyvoVenueLoader::loadFolder(const std::string& folder) {
    auto doc = ns::readFile(joinPath(folder, "venue.json"));
    if (!doc) {
        return {nullptr, WyvoError::initWithErrorType(kWyvoErrorNotFound, "Venue not found: no venue.json in " + folder,
                                                      std::nullopt)};
    }
    return load(*doc, [&](const std::string& rel) { return ns::readFile(joinPath(folder, rel)); }, folder);
}

// A lenient pass in which only an unparsable document or a wrong version fails. Entries of the
// wrong type are skipped, and each path is listed once, as written, in the order first seen,
// section by section.
std::vector<std::string> WyvoVenueLoader::referencedFiles(const std::string& venueJson, std::string* error) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const Json& object, const char* key) {
        const Json* v = member(object, key);
        if (v && v->is_string() && seen.insert(v->get<std::string>()).second) out.push_back(v->get<std::string>());
    };
    try {
        const Json doc = parseDocument(venueJson);
        auto each = [&](const char* key, auto&& fn) {
            const Json* list = member(doc, key);
            if (!list || !list->is_array()) return;
            for (const auto& item : *list) {
                if (item.is_object()) fn(item);
            }
        };
        auto uris = [&](const Json& o) {
            const Json* list = member(o, "uris");
            if (!list || !list->is_array()) return;
            for (const auto& u : *list) {
                if (u.is_object()) add(u, "path");
            }
        };
        each("maps", [&](const Json& o) { add(o, "svg"); });
        each("pathTypes", [&](const Json& o) { add(o, "icon"); });
        each("amenities", [&](const Json& o) { add(o, "icon"); });
        each("destinations", [&](const Json& o) { uris(o); });
        each("mapLabels", [&](const Json& o) {
            add(o, "svg");
            uris(o);
        });
    } catch (const BundleError& e) {
        if (error) *error = std::string("Invalid venue bundle: ") + e.what();
        return {};
    }
    return out;
}

}  // namespace wyvo
