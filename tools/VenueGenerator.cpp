/*
 * Builds a synthetic indoor venue from VenueSettings: one floor-plan SVG per floor, a set of icon,
 * logo and label SVGs, and one venue JSON object that refers to them by relative path.
 * generateVenue gives every floor the same grid. Each band holds two rows of rooms facing a
 * corridor, and the bands run between a west and an east spine with service annexes beyond them.
 * While it draws each rectangle it also creates the routing waypoints and paths, whose ids the SVG
 * attributes and the JSON entries share. The files collect in GeneratedVenue::files, keyed by
 * relative path, and writeTo writes them with venue.json into one folder.
 */
#include "tools/VenueGenerator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace wyvo::tools {

namespace {

using Json = nlohmann::ordered_json;

// Geometry in map pixels; one pixel is 50 mm.
constexpr double kMmPerPixel = 50;
// Layout sizes in map pixels: the outer margin, room width and depth, corridor width, annex width,
// wall thickness and door gap. With these values one band is 2 * 150 + 60 = 360 px tall.
constexpr double kMargin = 40;
constexpr double kRoomW = 110;
constexpr double kRoomD = 150;
constexpr double kCorr = 60;
constexpr double kAnnex = 150;
constexpr double kWall = 6;
constexpr double kDoor = 36;

// Prints one decimal and drops a trailing ".0", so 220 prints as "220" and 12.5 as "12.5".
// Waypoints are also rounded to a tenth, so the SVG and the JSON carry the same precision.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Emits one self-closed rect with the given class. extra is pasted as it stands after the height
// attribute, so callers start it with a space, as the data-unit and waypoint attributes below do.
std::string rect(const char* cls, double x, double y, double w, double h, const std::string& extra = "") {
    return "<rect class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
           "\" height=\"" + num(h) + "\"" + extra + "/>\n";
}

// Ground-floor names, looked up by roomIndex % 30 together with kShopCategory, so both tables must
// keep 30 entries in matching order.
const char* kShops[] = {"Northwind Coffee", "Bramble Books",   "Harbour Pharmacy", "Lumen Optics",     "Pebble Toys",
                        "Copper Kettle Cafe", "Fern & Fig Florist", "Atlas Travel",  "Quill Stationery", "Sprout Grocer",
                        "Tidal Shoes",      "Velvet Tailors",  "Kite Electronics", "Maple Bakery",     "Orbit Games",
                        "Cobalt Bank",      "Juniper Salon",   "Saffron Kitchen",  "Granite Outdoor",  "Willow Home",
                        "Marlin Sports",    "Echo Music",      "Plume Perfumery",  "Honeycomb Sweets", "Summit Phones",
                        "Ivy Gifts",        "Riverstone Dental", "Nimbus Post Office", "Beacon Bistro", "Lantern Arts"};
const char* kShopCategory[] = {"Food",    "Books",   "Health",  "Optician", "Toys",    "Food",   "Flowers", "Travel",
                               "Stationery", "Groceries", "Shoes", "Fashion", "Electronics", "Food", "Games", "Bank",
                               "Beauty",  "Food",    "Sports",  "Home",     "Sports",  "Music",  "Beauty",  "Food",
                               "Electronics", "Gifts", "Health", "Services", "Food", "Arts"};
// Upper-floor tenants, picked by (roomIndex + f * 5) % 16, so each floor starts five entries
// further along this list of 16.
const char* kCompanies[] = {"Meridian Legal", "Brightwater Design", "Keystone Analytics", "Halcyon Health",
                            "Sterling Architects", "Pinecrest Capital", "Vector Robotics", "Calder Consulting",
                            "Blue Harbor Labs", "Oakline Insurance", "Northstar Media", "Greenfield Energy",
                            "Ridgeway Accountants", "Polaris Software", "Cedar Learning", "Trident Logistics"};

// Fixed icon SVGs that are copied into the output under icons/. Their background and foreground
// classes use the same layer names as amenityStyle and pathTypeStyle in the map template.
const char* kToiletIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">\n"
    "<style type=\"text/css\">\n.background{fill:#2E6DB4;}\n.foreground{fill:#FFFFFF;}\n</style>\n"
    "<circle class=\"background\" cx=\"16\" cy=\"16\" r=\"15\"/>\n"
    "<circle class=\"foreground\" cx=\"11\" cy=\"8.5\" r=\"2.2\"/>\n"
    "<path class=\"foreground\" d=\"M8.5 12h5v8h-1.2v6h-2.6v-6h-1.2z\"/>\n"
    "<circle class=\"foreground\" cx=\"21\" cy=\"8.5\" r=\"2.2\"/>\n"
    "<path class=\"foreground\" d=\"M19 12h4l2.2 8h-2.2v6h-3.9v-6h-2.3z\"/>\n"
    "<path class=\"foreground\" d=\"M15.6 7h0.8v19h-0.8z\"/>\n"
    "</svg>\n";
const char* kInfoIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">\n"
    "<style type=\"text/css\">\n.background{fill:#1F8A5B;}\n.foreground{fill:#FFFFFF;}\n</style>\n"
    "<circle class=\"background\" cx=\"16\" cy=\"16\" r=\"15\"/>\n"
    "<circle class=\"foreground\" cx=\"16\" cy=\"9\" r=\"2.4\"/>\n"
    "<path class=\"foreground\" d=\"M13 13h5v10h2v3h-7v-3h2v-7h-2z\"/>\n"
    "</svg>\n";
const char* kFirstAidIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">\n"
    "<style type=\"text/css\">\n.background{fill:#C8102E;}\n.foreground{fill:#FFFFFF;}\n</style>\n"
    "<rect class=\"background\" x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"5\"/>\n"
    "<path class=\"foreground\" d=\"M13 6h6v7h7v6h-7v7h-6v-7h-7v-6h7z\"/>\n"
    "</svg>\n";
const char* kStairsIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">\n"
    "<style type=\"text/css\">\n.background{fill:#4A4A4A;}\n.foreground{fill:#FFFFFF;}\n</style>\n"
    "<rect class=\"background\" x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"4\"/>\n"
    "<path class=\"foreground\" d=\"M5 25h6v-5h5v-5h5v-5h6v3h-3v5h-5v5h-5v5h-9z\"/>\n"
    "</svg>\n";
const char* kElevatorIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">\n"
    "<style type=\"text/css\">\n.background{fill:#4A4A4A;}\n.foreground{fill:#FFFFFF;}\n</style>\n"
    "<rect class=\"background\" x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"4\"/>\n"
    "<path class=\"foreground\" d=\"M7 13l4-6l4 6z\"/>\n"
    "<path class=\"foreground\" d=\"M7 19l4 6l4-6z\"/>\n"
    "<rect class=\"foreground\" x=\"18\" y=\"6\" width=\"8\" height=\"20\"/>\n"
    "</svg>\n";
// Written as labels/compass.svg only when the venue is decorated.
const char* kCompassLabel =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\" width=\"48\" height=\"48\">\n"
    "<style type=\"text/css\">\n.ring{fill:#FFFFFF;stroke:#555555;stroke-width:2;}\n.needle{fill:#C8102E;}\n.tail{fill:#555555;}\n</style>\n"
    "<circle class=\"ring\" cx=\"24\" cy=\"24\" r=\"21\"/>\n"
    "<polygon class=\"needle\" points=\"24,5 29,24 19,24\"/>\n"
    "<polygon class=\"tail\" points=\"19,24 29,24 24,43\"/>\n"
    "</svg>\n";

// Builds a 120 by 60 rounded badge in the given fill colour, with the initials centred in white.
// The generator uses it for at most two ground-floor destinations.
std::string logoSvg(const std::string& initials, const char* colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 60\" width=\"120\" height=\"60\">\n"
           "<rect x=\"0\" y=\"0\" width=\"120\" height=\"60\" rx=\"10\" fill=\"" + std::string(colour) + "\"/>\n"
           "<text x=\"60\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"28\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#FFFFFF\">" +
           initials + "</text>\n</svg>\n";
}

// Floor 0 is "Ground Floor" and every other floor is "Level n". Maps, floors and destination
// descriptions all use this, so their text agrees.
std::string floorName(int f) { return f == 0 ? "Ground Floor" : "Level " + std::to_string(f); }

}  // namespace

// Errors from creating directories land in ec and are not checked. A failure shows up only as a
// stream that could not be opened or written, and that makes write return false.
bool GeneratedVenue::writeTo(const std::string& folder) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A relative path can include a subfolder such as icons/, maps/, logos/ or labels/, so the
    // parent folder is created before the file is opened. trunc replaces any earlier output.
    auto write = [&](const std::string& rel, const std::string& text) {
        const fs::path p = fs::path(folder) / rel;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
        return static_cast<bool>(out);
    };
    bool ok = write("venue.json", venueJson() + "\n");
    // write sits before && ok so that every file is still attempted after an earlier failure; in
    // the reverse order the short-circuit would skip the remaining files. The result is true only
    // if every write succeeded.
    for (const auto& [rel, text] : files) ok = write(rel, text) && ok;
    return ok;
}

GeneratedVenue generateVenue(const VenueSettings& settings) {
    GeneratedVenue out;
    // Zero or negative counts are raised to 1. This also guarantees at least one band, so
    // westNodes[0] and eastNodes[0] below always exist.
    const int floors = std::max(1, settings.floors);
    const int rooms = std::max(1, settings.roomsPerFloor);
    // The band count follows the square root of rooms / 12: 6 rooms give lround(0.71) = 1 band and
    // 48 rooms give 2. Each column holds two rooms per band, so cols is rooms / (2 * bands)
    // rounded up: 6 rooms in 1 band give 7 / 2 = 3 columns, and 48 rooms in 2 bands give 51 / 4 =
    // 12.
    const int bands = std::max(1, static_cast<int>(std::lround(std::sqrt(rooms / 12.0))));
    const int cols = (rooms + 2 * bands - 1) / (2 * bands);
    // The x positions run west to east: margin, west annex, west spine, room columns, east spine,
    // east annex, margin. For 3 columns that gives spineW 190, x0 250, spineE 580, annexR 640 and
    // width 830. One band gives height 40 + 360 + 40 = 440 and corrY0 = 220.
    const double bandH = 2 * kRoomD + kCorr;
    const double annexL = kMargin;
    const double spineW = annexL + kAnnex;
    const double x0 = spineW + kCorr;
    const double x1 = x0 + cols * kRoomW;
    const double spineE = x1;
    const double annexR = spineE + kCorr;
    const double width = annexR + kAnnex + kMargin;
    const double top = kMargin;
    const double height = top + bands * bandH + kMargin;
    const double corrY0 = top + kRoomD + kCorr / 2;  // centre line of the first corridor

    Json venue;
    venue["format"] = "wyvo-venue";
    venue["version"] = 1;
    venue["id"] = settings.venueId;
    venue["name"] = settings.name;
    // Building 10 is the only building, and the buildings entry written at the end must use the
    // same id.
    venue["defaultBuildingId"] = 10;
    // Both values are copied straight from the settings and feed nothing else in the layout.
    venue["labelType"] = settings.labelType;
    venue["clustering"] = settings.clustering;
    // These styles repeat the Units and Corridors colours from each floor SVG's own stylesheet.
    venue["mapTemplate"] = {
        {"mapStyle", Json::array({{{"layerName", "Units"}, {"fill", "#EAF0F6"}, {"stroke", "#8FA6BF"}, {"strokeWidth", 2}},
                                  {{"layerName", "Corridors"}, {"fill", "#FBFAF6"}}})},
        {"amenityStyle", Json::array({{{"layerName", "background"}, {"fill", "#2E6DB4"}},
                                      {{"layerName", "foreground"}, {"fill", "#FFFFFF"}},
                                      {{"width", 28}},
                                      {{"height", 28}}})},
        {"pathTypeStyle", Json::array({{{"layerName", "background"}, {"fill", "#4A4A4A"}},
                                       {{"layerName", "foreground"}, {"fill", "#FFFFFF"}}})},
        {"pathStyle", {{"stroke", "#E4572E"}, {"strokeWidth", 6}}},
        {"labelStyle", {{"fontFamily", "DejaVu Sans"}, {"fontSize", 14}, {"fill", "#2B2B2B"}}}};

    // The connections list at the end refers to these ids: both stairs use type 2 and the elevator
    // uses type 3. The icon paths match the files stored just below.
    venue["pathTypes"] = Json::array(
        {{{"id", 1}, {"name", "Walkway"}, {"accessibility", 0}, {"cost", 0}},
         {{"id", 2}, {"name", "Stairs"}, {"icon", "icons/stairs.svg"}, {"accessibility", 100}, {"cost", 12}},
         {{"id", 3}, {"name", "Elevator"}, {"icon", "icons/elevator.svg"}, {"accessibility", 0}, {"cost", 25}}});
    out.files["icons/stairs.svg"] = kStairsIcon;
    out.files["icons/elevator.svg"] = kElevatorIcon;
    out.files["icons/toilets.svg"] = kToiletIcon;
    out.files["icons/information.svg"] = kInfoIcon;
    out.files["icons/first-aid.svg"] = kFirstAidIcon;

    // The per-floor vectors gather one waypoint per floor, in floor order, so each connection
    // joins the same stair or lift on every floor.
    Json maps = Json::array(), floorsJson = Json::array(), destinations = Json::array();
    std::vector<std::int64_t> stairsWest, stairsEast, elevator, toilets, info, firstAid;
    Json labelInstances = Json::array(), compassInstances = Json::array();
    // Counts the logos written so far, which caps them at two.
    int logoCount = 0;

    for (int f = 0; f < floors; ++f) {
        // Per-floor ids: the map is 1000 + f and the floor is 100 + f. Waypoint ids count up from
        // (f + 1) * 100000 + 1, so floor 0 uses 100001 upward and floor 2 uses 300001 upward. They
        // stay distinct while a floor has fewer than 100000 waypoints.
        const std::int64_t mapId = 1000 + f;
        const std::int64_t base = static_cast<std::int64_t>(f + 1) * 100000;
        std::int64_t nextWp = base + 1;
        Json waypoints = Json::array(), paths = Json::array();
        // Takes the next id and stores [id, x, y] with both coordinates rounded to a tenth. It
        // returns the id so that later links and SVG attributes can refer to it.
        auto wp = [&](double x, double y) {
            const auto id = nextWp++;
            waypoints.push_back(Json::array({id, std::round(x * 10) / 10, std::round(y * 10) / 10}));
            return id;
        };
        auto link = [&](std::int64_t a, std::int64_t b) { paths.push_back(Json::array({a, b})); };

        // Each layer gets its own string, and they are joined later in a fixed paint order.
        std::string corridors, units, walls, lbox, stairs, lift;
        // These are the centre lines of the west and east spines: 220 and 610 for 3 columns.
        const double wx = spineW + kCorr / 2, ex = spineE + kCorr / 2;
        // Spines and band corridors.
        corridors += rect("Corridors", spineW, top, kCorr, bands * bandH);
        corridors += rect("Corridors", spineE, top, kCorr, bands * bandH);
        std::vector<std::int64_t> westNodes, eastNodes;
        int roomIndex = 0;
        // destSeq starts at base, so the floor's first destination gets id base + 1. That is the
        // same number the first waypoint gets, but in a separate list.
        std::int64_t destSeq = base;
        // A band is a north row of rooms, its corridor, then a south row. cy is the corridor's
        // centre line, which equals corrY0 for band 0.
        for (int b = 0; b < bands; ++b) {
            const double by = top + b * bandH;
            const double cy = by + kRoomD + kCorr / 2;
            corridors += rect("Corridors", x0, by + kRoomD, cols * kRoomW, kCorr);
            // Each band's walk is the west spine node, then one node per column on the corridor
            // line, then the east spine node, chained in that order.
            const auto w = wp(wx, cy);
            westNodes.push_back(w);
            std::int64_t prev = w;
            for (int c = 0; c < cols; ++c) {
                const double cx = x0 + (c + 0.5) * kRoomW;
                const auto node = wp(cx, cy);
                link(prev, node);
                prev = node;
                // Fills the north room and then the south room of each column. The roomIndex <
                // rooms guard can stop partway through a column: 5 rooms over 3 columns leave the
                // last column with only its north room.
                for (int side = 0; side < 2 && roomIndex < rooms; ++side, ++roomIndex) {
                    // North rooms lie above the corridor and open onto its north edge; south rooms
                    // lie below and open onto its south edge. Each room gets a door waypoint on
                    // that edge and a centre waypoint, linked corridor node to door to centre.
                    const double ry = side == 0 ? by : by + kRoomD + kCorr;
                    const double rx = x0 + c * kRoomW;
                    const double doorY = side == 0 ? by + kRoomD : by + kRoomD + kCorr;
                    const double centreY = ry + kRoomD / 2;
                    const auto door = wp(cx, doorY);
                    const auto centre = wp(cx, centreY);
                    link(node, door);
                    link(door, centre);
                    // A decorated venue leaves roomIndex 7, 16, 25 and so on empty. Such a unit is
                    // still drawn and keeps its waypoints, but it gets no data-unit and no
                    // destination.
                    const bool vacant = settings.decorate && roomIndex % 9 == 7;
                    std::string meta = " waypoint-unit=\"" + std::to_string(centre) + "\"";
                    if (!vacant) {
                        const auto destId = ++destSeq;
                        meta = " data-unit=\"" + std::to_string(destId) + "\"" + meta;
                        Json d;
                        d["id"] = destId;
                        // Upper floors add "(floor.room)" with the room number padded to two
                        // digits, so floor 2 with roomIndex 3 gives "(2.04)". Undecorated rooms
                        // are named "Room 2.4" and get no keywords.
                        const int k = roomIndex % 30;
                        if (settings.decorate && f == 0) {
                            d["name"] = kShops[k];
                            d["category"] = kShopCategory[k];
                            d["keywords"] = Json::array({kShopCategory[k], "shop"});
                        } else if (settings.decorate) {
                            d["name"] = std::string(kCompanies[(roomIndex + f * 5) % 16]) + " (" + std::to_string(f) + "." +
                                        (roomIndex + 1 < 10 ? "0" : "") + std::to_string(roomIndex + 1) + ")";
                            d["category"] = "Office";
                            d["keywords"] = Json::array({"office"});
                        } else {
                            d["name"] = "Room " + std::to_string(f) + "." + std::to_string(roomIndex + 1);
                            d["category"] = "Office";
                        }
                        d["description"] = floorName(f) + ", " + (side == 0 ? "north" : "south") + " side";
                        d["displayMode"] = 1;
                        // Only ground-floor rooms with k 0 or 15 get a logo, and the cap means a
                        // second k 0 at roomIndex 30 gets none, because roomIndex 15 has already
                        // taken the second logo. These destinations change displayMode from 1 to 2
                        // and point uris at the logo file.
                        if (settings.decorate && f == 0 && (k == 0 || k == 15) && logoCount < 2) {
                            const std::string rel = "logos/" + std::to_string(destId) + ".svg";
                            out.files[rel] = logoSvg(k == 0 ? "NC" : "CB", k == 0 ? "#6F4E37" : "#1F3A93");
                            d["displayMode"] = 2;
                            d["uris"] = Json::array({{{"type", "svg-logo"}, {"path", rel}}});
                            ++logoCount;
                        }
                        // The centre waypoint comes first and the door second.
                        d["waypointIds"] = Json::array({centre, door});
                        d["extensors"] = {{"floor", floorName(f)}, {"unit", std::to_string(f) + "-" + std::to_string(roomIndex + 1)}};
                        destinations.push_back(d);
                    }
                    units += rect("Units", rx, ry, kRoomW, kRoomD, meta);
                    // The wall toward the corridor, with a door gap.
                    const double wy = side == 0 ? ry + kRoomD - kWall / 2 : ry - kWall / 2;
                    const double gap0 = cx - kDoor / 2, gap1 = cx + kDoor / 2;
                    walls += rect("Walls", rx, wy, gap0 - rx, kWall);
                    walls += rect("Walls", gap1, wy, rx + kRoomW - gap1, kWall);
                    // Label boxes are invisible in the stylesheet and carry the centre waypoint
                    // id. Each is a 44 px strip, inset 10 px from the room's sides and centred
                    // vertically in the room.
                    lbox += rect("LBox", rx + 10, ry + kRoomD / 2 - 22, kRoomW - 20, 44,
                                 " waypoint-lbox=\"" + std::to_string(centre) + "\"");
                }
            }
            // Closes the band's chain at the east spine.
            const auto e = wp(ex, cy);
            link(prev, e);
            eastNodes.push_back(e);
        }
        // Links consecutive band nodes down both spines; these links are what join one band to the
        // next.
        for (std::size_t i = 1; i < westNodes.size(); ++i) {
            link(westNodes[i - 1], westNodes[i]);
            link(eastNodes[i - 1], eastNodes[i]);
        }
        // West annex: stairs and toilets beside the first corridor.
        const double sy = corrY0 - 90;
        stairs += rect("Stairs", annexL, sy, kAnnex, 180);
        std::string steps = "M" + num(annexL + 20) + " " + num(sy + 20);
        for (int s = 0; s < 7; ++s) steps += " M" + num(annexL + 20 + s * 16) + " " + num(sy + 20) + " V" + num(sy + 160);
        stairs += "<path class=\"StairSteps\" d=\"" + steps + "\"/>\n";
        // The stair is reached from the first band's west node through a door waypoint at x =
        // spineW, the spine's west edge.
        const auto stairW = wp(annexL + kAnnex / 2, corrY0);
        const auto stairWDoor = wp(spineW, corrY0);
        link(westNodes[0], stairWDoor);
        link(stairWDoor, stairW);
        stairsWest.push_back(stairW);
        // The toilets start 200 px below the top of the stairs, which is 110 px below corrY0.
        // Their spine node also sits between the first two west nodes when a second band exists,
        // alongside the direct spine link.
        const double ty = sy + 200;
        const auto toiletCentre = wp(annexL + kAnnex / 2, ty + 60);
        const auto toiletDoor = wp(spineW, ty + 60);
        const auto spineToilet = wp(wx, ty + 60);
        link(toiletDoor, toiletCentre);
        link(spineToilet, toiletDoor);
        link(westNodes[0], spineToilet);
        if (westNodes.size() > 1) link(spineToilet, westNodes[1]);
        toilets.push_back(toiletCentre);
        {
            const auto destId = ++destSeq;
            units += rect("Units", annexL, ty, kAnnex, 120,
                          " data-unit=\"" + std::to_string(destId) + "\" waypoint-unit=\"" + std::to_string(toiletCentre) + "\"");
            lbox += rect("LBox", annexL + 10, ty + 38, kAnnex - 20, 44, " waypoint-lbox=\"" + std::to_string(toiletCentre) + "\"");
            destinations.push_back({{"id", destId},
                                    {"name", "Toilets"},
                                    {"description", floorName(f) + ", west wing"},
                                    {"category", "Toilets"},
                                    {"keywords", Json::array({"toilets", "restroom", "WC"})},
                                    {"displayMode", 1},
                                    {"waypointIds", Json::array({toiletCentre})}});
        }
        // East annex: elevator and stairs.
        lift += rect("Elevator", annexR, corrY0 - 70, kAnnex, 140);
        const auto liftNode = wp(annexR + kAnnex / 2, corrY0);
        const auto liftDoor = wp(annexR, corrY0);
        link(eastNodes[0], liftDoor);
        link(liftDoor, liftNode);
        elevator.push_back(liftNode);
        stairs += rect("Stairs", annexR, corrY0 + 90, kAnnex, 160);
        const auto stairE = wp(annexR + kAnnex / 2, corrY0 + 170);
        const auto stairEDoor = wp(annexR, corrY0 + 170);
        const auto spineStair = wp(ex, corrY0 + 170);
        link(stairEDoor, stairE);
        link(spineStair, stairEDoor);
        link(eastNodes[0], spineStair);
        if (eastNodes.size() > 1) link(spineStair, eastNodes[1]);
        stairsEast.push_back(stairE);
        // Information and first aid exist only on floor 0. They sit on the first band's west and
        // east corridor ends rather than on a room.
        if (f == 0) info.push_back(westNodes[0]);
        if (f == 0) firstAid.push_back(eastNodes[0]);

        // Outer walls.
        walls += rect("Walls", annexL, top - kWall, width - 2 * kMargin, kWall);
        walls += rect("Walls", annexL, height - kMargin, width - 2 * kMargin, kWall);
        walls += rect("Walls", annexL - kWall, top - kWall, kWall, height - 2 * kMargin + 2 * kWall);
        walls += rect("Walls", width - kMargin, top - kWall, kWall, height - 2 * kMargin + 2 * kWall);

        std::string svg;
        svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + num(width) + " " + num(height) +
               "\" width=\"" + num(width) + "\" height=\"" + num(height) + "\">\n";
        svg += "<style type=\"text/css\">\n"
               ".Background{fill:#E9E6DF;}\n"
               ".Building{fill:#FFFFFF;stroke:#9C968C;stroke-width:4;}\n"
               ".Corridors{fill:#FBFAF6;}\n"
               ".Units{fill:#EAF0F6;stroke:#8FA6BF;stroke-width:2;}\n"
               ".Walls{fill:#5E5A55;}\n"
               ".Stairs{fill:#D9D4CA;stroke:#8C857A;stroke-width:2;}\n"
               ".StairSteps{fill:none;stroke:#8C857A;stroke-width:2;}\n"
               ".Elevator{fill:#CFD8DC;stroke:#78909C;stroke-width:2;}\n"
               ".LBox{fill:none;stroke:none;}\n"
               "</style>\n";
        svg += rect("Background", 0, 0, width, height);
        svg += "<polygon class=\"Building\" points=\"" + num(annexL) + "," + num(top) + " " + num(width - kMargin) + "," +
               num(top) + " " + num(width - kMargin) + "," + num(height - kMargin) + " " + num(annexL) + "," +
               num(height - kMargin) + "\"/>\n";
        // Layers are appended in paint order, so walls paint over units and corridors, and the
        // invisible label boxes come last.
        svg += corridors + units + stairs + lift + walls + lbox + "</svg>\n";
        const std::string rel = "maps/level-" + std::to_string(f) + ".svg";
        out.files[rel] = svg;
        // Adds this floor's waypoints to a total kept across all floors.
        out.waypointCount += waypoints.size();

        maps.push_back({{"id", mapId},
                        {"name", floorName(f)},
                        {"svg", rel},
                        {"width", width},
                        {"height", height},
                        {"mmPerPixel", kMmPerPixel},
                        {"waypoints", waypoints},
                        {"paths", paths}});
        floorsJson.push_back({{"id", 100 + f}, {"name", floorName(f)}, {"level", f}, {"mapId", mapId}});
        // The wing label sits at x0 + 80, top + 20 on every floor, and the compass sits 30 px in
        // from the top-right corner. These instances are used only when the venue is decorated.
        labelInstances.push_back({{"id", 10 + f}, {"mapId", mapId}, {"position", Json::array({x0 + 80, top + 20})}, {"rotation", 0}});
        compassInstances.push_back({{"id", 50 + f}, {"mapId", mapId}, {"position", Json::array({width - 30, 30})}, {"rotation", 0}});
    }

    // The floors list uses ids 100 + f, and floor 100 is the default; these match the ids written
    // for each floor above.
    venue["buildings"] = Json::array({{{"id", 10}, {"name", settings.name}, {"defaultFloorId", 100}, {"floors", floorsJson}}});
    venue["maps"] = maps;
    // Each connection lists one waypoint per floor, in floor order, so a single-floor venue gives
    // each connection just one waypoint.
    venue["connections"] = Json::array({{{"pathTypeId", 2}, {"waypointIds", stairsWest}},
                                        {{"pathTypeId", 2}, {"waypointIds", stairsEast}},
                                        {{"pathTypeId", 3}, {"waypointIds", elevator}}});
    venue["amenities"] = Json::array({{{"id", 1}, {"name", "Toilets"}, {"icon", "icons/toilets.svg"}, {"waypointIds", toilets}},
                                      {{"id", 2}, {"name", "Information"}, {"icon", "icons/information.svg"}, {"waypointIds", info}},
                                      {{"id", 3}, {"name", "First Aid"}, {"icon", "icons/first-aid.svg"}, {"waypointIds", firstAid}}});
    venue["destinations"] = destinations;
    // The compass file and the map labels exist only when decorating. Otherwise mapLabels is an
    // empty array rather than absent.
    if (settings.decorate) {
        out.files["labels/compass.svg"] = kCompassLabel;
        venue["mapLabels"] = Json::array(
            {{{"id", 1}, {"name", "North Wing"}, {"instances", labelInstances}},
             {{"id", 2}, {"name", "Compass"}, {"svg", "labels/compass.svg"}, {"uris", Json::array({{{"type", "svg-image"}, {"path", "labels/compass.svg"}}})}, {"instances", compassInstances}}});
    } else {
        venue["mapLabels"] = Json::array();
    }
    out.venue = std::move(venue);
    return out;
}

}  // namespace wyvo::tools
