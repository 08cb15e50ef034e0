#pragma once
// A scriptable indoor map for tests of the AR layer: it starts when told to, lists the destinations
// it was given (placed relative to the asked-for map point with its scale), and records the calls
// it receives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ar/common/Helpers.hpp"
#include "ar/common/IndoorMappable.hpp"
#include "ar/common/WyvoConfig.hpp"

namespace wyvo::testing {

class FakeIndoorMappable : public IndoorMappable {
  public:
    struct Destination {
        IndoorMapId id;
        std::optional<std::string> name;
        cg::Point mapPoint;  // map pixels
    };

    explicit FakeIndoorMappable(std::shared_ptr<WyvoConfig> config = nullptr) : config(std::move(config)) {}

    // Script.
    std::shared_ptr<WyvoConfig> config;
    std::optional<double> pxPerMeter = 50;
    std::vector<Destination> destinations;
    // Route points in map pixels for each destination id; missing ids have no route.
    std::function<std::vector<cg::Point>(IndoorMapId)> route;

    // What happened.
    std::optional<WyvoConfig> startedWith;
    std::vector<std::string> calls;
    std::optional<cg::Point> userPosition;
    double lastHeading = 0;

    // Ends a pending start-up: no error makes the map available, then the callback hears it.
    void finishStart(std::optional<QXError> error = std::nullopt) {
        if (!initialised_) return;
        auto callback = initialised_;
        if (!error && config) startedWith = *config;
        callback(error);
        started_ = !error;
    }
    // Taps, pans and instructions as the map would report them.
    void tapDestination(IndoorMapId id) {
        if (onDestinationSelected_) onDestinationSelected_(id);
    }
    void pan() {
        if (onMapPanned_) onMapPanned_();
    }
    void announce(const NavigationInstruction& i) {
        if (onInstructionUpdated_) onInstructionUpdated_(i);
    }

    bool isMapInitialized() const override { return started_; }
    bool shouldFollowUser() const override { return follow_; }
    void setShouldFollowUser(bool follow) override { follow_ = follow; }

    DestinationSelected onDestinationSelected() const override { return onDestinationSelected_; }
    void setOnDestinationSelected(DestinationSelected callback) override {
        onDestinationSelected_ = std::move(callback);
    }
    InstructionUpdated onNavigationInstructionUpdated() const override { return onInstructionUpdated_; }
    void setOnNavigationInstructionUpdated(InstructionUpdated callback) override {
        onInstructionUpdated_ = std::move(callback);
    }
    MapPanned onMapPanned() const override { return onMapPanned_; }
    void setOnMapPanned(MapPanned callback) override { onMapPanned_ = std::move(callback); }

    void initMap(MapInitialised indoorMapInitialised) override {
        calls.push_back("initMap");
        initialised_ = std::move(indoorMapInitialised);
        started_ = false;
    }
    std::vector<IndoorMapFloor> getFloors() override { return {}; }
    std::vector<IndoorMapDestination> getDestinations(cg::Point relativeTo) override {
        std::vector<IndoorMapDestination> out;
        if (!started_) return out;
        for (const auto& d : destinations) {
            const auto p = Helpers::convertAndGetPointIn3D(relativeTo, d.mapPoint, pxPerMeter);
            out.emplace_back(p.x, p.y, p.z, d.id, d.name);
        }
        return out;
    }
    std::vector<IndoorMapAmenity> getAmenities(cg::Point) override { return {}; }
    // No view type is needed by the tests that use this fake.
    std::shared_ptr<ui::View> getIndoorMapView() override { return nullptr; }
    std::optional<IndoorMapFloor> getCurrentFloor() override { return std::nullopt; }
    void updateUserPosition(scn::SCNVector3 position, cg::Point relativeTo, double userHeading) override {
        if (!started_) return;
        userPosition = Helpers::convertAndGetPositionIn2D(relativeTo, position, pxPerMeter);
        lastHeading = userHeading;
    }
    std::optional<cg::Point> getUserPosition() override { return started_ ? userPosition : std::nullopt; }
    std::vector<scn::SCNVector3> getAndDrawNavPath(IndoorMapId to, cg::Point relativeTo) override {
        calls.push_back("getAndDrawNavPath " + std::to_string(to));
        std::vector<scn::SCNVector3> out;
        if (!started_ || !route) return out;
        for (const auto& p : route(to))
            out.push_back(Helpers::convertAndGetPointIn3D(relativeTo, p, pxPerMeter));
        return out;
    }
    void stopNavigation() override { calls.push_back("stopNavigation"); }
    void focusUserPosition() override { calls.push_back("focusUserPosition"); }
    void cleanup() override {
        calls.push_back("cleanup");
        started_ = false;
        userPosition.reset();
        onDestinationSelected_ = nullptr;
        onInstructionUpdated_ = nullptr;
    }

  private:
    bool started_ = false;
    bool follow_ = false;
    MapInitialised initialised_;
    DestinationSelected onDestinationSelected_;
    InstructionUpdated onInstructionUpdated_;
    MapPanned onMapPanned_;
};

}  // namespace wyvo::testing
