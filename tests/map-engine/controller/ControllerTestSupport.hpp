/*
 * Builds maps, a venue and a shared test base for the controller tests. svgMap and makeMap give
 * maps whose SVG matches their size, and addFloors and makeVenue hang those maps on floors of one
 * building. EngineTest resets the main run loop, the global queue, the notification center and the
 * rendering states around every test. It also installs a manual clock and a deterministic queue,
 * so pump finishes all queued work without real time passing. Its observers record shown map ids
 * and parsing starts in the fixture's fields.
 */
#pragma once
// A deterministic main loop and global queue, a notification recorder, and small venues.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "corekit/WyvoActiveVenue.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo::testing {

// The viewBox and the Background rect follow the given size, and one Units rect is always 50 x 50
// at (10, 10); svgMap(400, 300) gives a viewBox of "0 0 400 300".
inline std::string svgMap(int width, int height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h +
           "\">\n<style type=\"text/css\">\n.Background{fill:#E9E6DF;}\n.Units{fill:#EAF0F6;}\n</style>\n"
           "<rect class=\"Background\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\"/>\n<rect class=\"Units\" x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>\n</svg>\n";
}
// Named and used as markup that does not parse, for a map that cannot be read.
inline const std::string kBrokenSVG = "<svg><rect class='Units'></svg>";

inline WyvoMapPtr makeMap(std::int64_t id, int width, int height, std::string svg = {}) {
    auto map = std::make_shared<WyvoMap>();
    map->id = id;
    map->width = width;
    map->height = height;
    // An empty svg argument picks the generated default, so no caller can give a map empty markup.
    map->svg = svg.empty() ? svgMap(width, height) : std::move(svg);
    return map;
}

// Adds each map to the venue and a floor of building 1 holding it, the floor ids counting up from firstFloorId.
inline void addFloors(WyvoActiveVenue& venue, WyvoBuilding& building, std::int64_t firstFloorId,
                      std::initializer_list<WyvoMapPtr> maps) {
    for (const auto& map : maps) {
        venue.maps.add(map);
        auto floor = std::make_shared<WyvoFloor>();
        // The id counts up per map: starting at 11 with maps 101 and 102 gives floors 11 and 12.
        floor->id = firstFloorId++;
        floor->buildingId = 1;
        floor->map = map;
        building.floors.add(floor);
    }
}

// Building 1 (default) with floors 11 (map 101, 1001 x 600) and 12 (map 102, 400 x 300); map 103 on no
// floor.
inline WyvoActiveVenuePtr makeVenue() {
    auto venue = std::make_shared<WyvoActiveVenue>();
    venue->id = 5;
    venue->labelType = 1;
    venue->clustering = true;
    auto building = std::make_shared<WyvoBuilding>();
    building->id = 1;
    addFloors(*venue, *building, 11, {makeMap(101, 1001, 600), makeMap(102, 400, 300)});
    venue->maps.add(makeMap(103, 100, 100));
    venue->buildings.add(building);
    return venue;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every singleton is reset before it is configured, so each test starts from the same
        // clock, queue and observers.
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().resetForTesting();
        ns::GlobalQueue::shared().setDeterministic(true);
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        // The observers are added after the notification center's reset, so they belong to this
        // test; they capture this fixture.
        ns::NotificationCenter::defaultCenter().addObserver(
            kControllerMapShowNotification,
            [this](const ns::Notification& n) { shownMaps.push_back(n.userInfo.getString("mapId")); });
        ns::NotificationCenter::defaultCenter().addObserver(
            "WYVO_ENGINE_PARSING_START", [this](const ns::Notification&) { ++parsingStarts; });
    }
    // Resets the same singletons as SetUp so that the next test starts from the same shared state.
    void TearDown() override {
        ns::GlobalQueue::shared().resetForTesting();
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // Runs background and main-queue work until neither has any left.
    static void pump() {
        // Work on either queue can schedule work on the other, so the loop repeats until a pass
        // over both runs nothing, which makes the sum zero.
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }

    std::vector<std::string> shownMaps;  // "WYVO_CONTROLLER_MAP_SHOW" mapId values
    // Counts WYVO_ENGINE_PARSING_START posts since SetUp.
    int parsingStarts = 0;
};

}  // namespace wyvo::testing
