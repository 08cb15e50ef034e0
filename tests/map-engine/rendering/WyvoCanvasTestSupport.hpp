#pragma once
// A canvas whose passes over placed objects can be watched, a map delegate that records what it hears,
// and small maps to show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/File.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"

namespace wyvo::testing {

// The turn of a transform in degrees, counterclockwise from the x axis.
inline double degreesOf(const cg::AffineTransform& t) { return std::atan2(t.b, t.a) * 180 / std::numbers::pi; }

// Points equal within `eps` in x and y.
inline void expectNear(cg::Point actual, cg::Point expected, double eps = 1e-6) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

inline std::string withNumber(const char* what, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %g", what, value);
    return text;
}

class WatchedCanvas : public WyvoCanvas {
  public:
    static std::shared_ptr<WatchedCanvas> make(const cg::Rect& frame) {
        std::shared_ptr<WatchedCanvas> canvas(new WatchedCanvas(frame));
        canvas->setupCanvas();
        return canvas;
    }

    std::vector<std::string> passes;

    void handleSVGIconsRotationAndScaleWithSpeed(double speed) override {
        passes.push_back(withNumber("icons", speed));
    }
    // What the label pass found as the time of the last label update, each time it ran.
    std::vector<std::optional<double>> labelPassSaw;
    void handleLabelsRotationAndScale() override {
        passes.push_back("labels");
        labelPassSaw.push_back(lastLabelChange());
    }
    void handleComponentRotationAndScale(bool immediately) override {
        passes.push_back(immediately ? "components now" : "components");
    }
    void handleItemRotationAndScale() override { passes.push_back("items"); }
    void handleUserLocationRotationAndScale() override { passes.push_back("user"); }
    void addIconsToMap() override { passes.push_back("addIcons"); }
    void gatherVisibleLabels() override { passes.push_back("gather"); }

  private:
    explicit WatchedCanvas(const cg::Rect& frame) : WyvoCanvas(frame) {}
};

// What handleAllRotationAndScale runs.
inline const std::vector<std::string> kAllPlacedObjects{"icons 0.1", "components", "items", "user"};

struct RecordingMapDelegate : WyvoRenderingKitDelegate {
    std::vector<std::string> calls;
    void canvasScrollViewDidZoom(WyvoCanvas&, float scale) override {
        calls.push_back(withNumber("zoom", scale));
    }
    void canvasScrollViewDidEndZoom(WyvoCanvas&, float scale) override {
        calls.push_back(withNumber("endZoom", scale));
    }
    void canvasScrollViewDidScroll(WyvoCanvas&, ui::ScrollView&) override { calls.push_back("scroll"); }
    void canvasScrollViewDidRotateByDegrees(WyvoCanvas&, float degrees) override {
        calls.push_back(withNumber("rotate", degrees));
    }
    std::vector<std::string> without(const std::string& call) const {
        std::vector<std::string> rest;
        for (const auto& c : calls)
            if (c != call) rest.push_back(c);
        return rest;
    }
};

// A filled map of that size with one unit.
// The text of a fixture file of this folder ("" when it is missing, which the tests then notice).
inline std::string readFixture(const std::string& name) {
    return ns::readFile(std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/" + name).value_or("");
}

inline std::shared_ptr<WyvoBaseLayer> makeMap(std::int64_t id, double width, double height) {
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, width, height), id);
    auto unit = std::make_shared<Rectangle>(ns::Value(), "", "Units", ns::Dict{},
                                            std::make_shared<WyvoStyle>(), 10, 10, 50, 50, true);
    map->applyArrayOfShapes(std::vector<ShapeRef>{unit}, {});
    return map;
}

}  // namespace wyvo::testing
