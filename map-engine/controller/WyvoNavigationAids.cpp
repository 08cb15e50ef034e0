// The navigation object's aids beside the instruction list: the off-route test, heading mode, a route
// drawn with a label at every step, and real lengths in map pixels.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "corekit/WyvoUtils.hpp"
#include "map-engine/controller/WyvoNavigation.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Label.hpp"

namespace wyvo {

namespace {

// Used only by getPixelsFromInches: an inch becomes 25.4 millimetres before the map scale is
// applied.
constexpr double kMillimetersPerInch = 25.4;
// Erasing this phrase leaves the spaces around it, so "Take the stairs" becomes " stairs".
constexpr std::string_view kFloorChangeLead = "Take the";
constexpr double kStepLabelWidth = 100, kStepLabelHeight = 20;
constexpr double kStepLabelPointSize = 12;

// The current map's millimetres per pixel when it can scale a length.
std::optional<float> usableScale(const WyvoControllerRef& controller) {
    // Any missing link (no controller, no current map, no scale value) means no scale rather than
    // a failure.
    if (!controller || !controller->currentMap() || !controller->currentMap()->mmPerPixel) return std::nullopt;
    const float scale = static_cast<float>(*controller->currentMap()->mmPerPixel);
    // Zero, negative, infinite and NaN scales are refused, so callers never divide by zero or
    // produce NaN pixels.
    if (!std::isfinite(scale) || !(scale > 0)) return std::nullopt;
    return scale;
}

// The label text of a step: the arrival reads "Arrive"; a floor change loses every "Take the".
std::string stepLabelText(const WyvoInstruction& step) {
    if (step.direction == ARRIVE) return ARRIVE;
    std::string text = step.text;
    // Steps without a pathType keep their text unchanged.
    if (!step.pathType) return text;
    // Each search resumes at the erase position, so every occurrence goes without rescanning the
    // part already kept.
    for (std::size_t at = text.find(kFloorChangeLead); at != std::string::npos; at = text.find(kFloorChangeLead, at))
        text.erase(at, kFloorChangeLead.size());
    return text;
}

ui::LabelRef makeStepLabel(std::string text, const WyvoStyleRef& style,
                           const std::optional<WyvoNavigation::LabelFont>& font) {
    // The frame sits at the origin; the moving object places the label on the map.
    auto label = std::make_shared<ui::Label>(cg::Rect::make(0, 0, kStepLabelWidth, kStepLabelHeight));
    label->setText(std::move(text));
    label->setTextAlignment(ui::TextAlignment::center);
    ui::Color background = ui::Color::fromRGBA(1, 0, 0), border = ui::Color::white();
    if (style && style->getFillColor()) background = *style->getFillColor();
    if (style && style->getStrokeColor()) border = *style->getStrokeColor();
    // Without a style the width is 0, which becomes the 1-point border below.
    const float lineWidth = style ? style->getLineWidth() : 0;
    label->setBackgroundColor(background);
    label->setTextColor(font && font->textColor ? *font->textColor : ui::Color::white());
    label->layer()->setBorderColor(ui::layerColor(border));
    label->layer()->setBorderWidth(lineWidth == 0 ? 1 : lineWidth);
    // A given font keeps its own size; only the 12-point default shrinks to fit the 100-pixel
    // width.
    if (font) {
        label->setFont(font->font);
    } else {
        label->setFont(ui::Font::systemFontOfSize(kStepLabelPointSize));
        label->setAdjustsFontSizeToFitWidth(true);
    }
    return label;
}

}  // namespace

bool WyvoNavigation::hasUserVeeredOffRoute(const WyvoRoute& paths, std::int64_t threshold) const {
    if (paths.empty() || !controller_) return false;
    const WyvoUserLocationRef& user = controller_->userLocation();
    // With no user location there is nothing to measure, so the route counts as followed.
    if (!user) return false;
    WyvoPathPerFloorPtr leg;
    // Only the first leg on the user's map is measured; later legs on the same map are ignored.
    for (const auto& candidate : paths)
        if (candidate && candidate->mapId == user->mapId()) {
            leg = candidate;
            break;
        }
    if (!leg) return true;

    const auto& points = leg->mapPoints;
    const bool noSegment = points.size() < 2;
    const std::optional<float> scale = usableScale(controller_);
    // Without a scale only the leg's shape decides: fewer than two points is off the route.
    if (!scale) return noSegment;
    // With a scale and fewer than two points the loop never runs, so infinity times the scale
    // exceeds any threshold and the user is off the route.
    float nearest = std::numeric_limits<float>::infinity();
    const cg::Point position = user->position();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float d = WyvoUtils::distanceToLine(position, {points[i - 1].x, points[i - 1].y},
                                                  {points[i].x, points[i].y}, nullptr);
        if (d < nearest) nearest = d;
    }
    // Pixels times millimetres per pixel gives millimetres: 40 px at 2.5 mm/px is 100 mm, which is
    // not off for a threshold of 100.
    return nearest * *scale > static_cast<float>(threshold);
}

void WyvoNavigation::activeNavigationMode(bool on) {
    // Stopping the earlier manager first means a second call with on replaces it instead of
    // leaving two feeding headings.
    if (locationManager_) {
        locationManager_->stopUpdatingHeading();
        locationManager_.reset();
    }
    if (!on) return;
    locationManager_ = std::make_shared<cl::LocationManager>();
    // weak_from_this is empty unless this object is owned by a shared_ptr, as initWithController
    // returns it.
    locationManager_->setDelegate(weak_from_this());
    locationManager_->startUpdatingHeading();
}

void WyvoNavigation::locationManager(const cl::LocationManagerRef& /*manager*/, const cl::Heading& heading) {
    if (!controller_) return;
    // The map turns against the heading: a heading of 90 gives a rotation of -90.
    const double rotation = -static_cast<float>(heading.magneticHeading);
    controller_->setMapTransform(
        std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt, rotation, std::nullopt, 0));
}

void WyvoNavigation::drawPathWithInstructions(const WyvoRoute& paths, const WyvoStyleRef& pathStyle,
                                              const WyvoStyleRef& labelStyle, const std::optional<LabelFont>& font) {
    if (!controller_) return;
    const WyvoActiveVenuePtr venue = controller_->activeVenue();
    // Queued labels hold only a weak reference, so they are dropped if the controller is gone when
    // they run.
    const std::weak_ptr<WyvoController> weakController = controller_;
    for (const auto& step : createInstructionsFromPaths(paths)) {
        // The turn point wins; a step with neither point gets no label.
        const WyvoWaypointPtr& anchor = step->decisionPoint ? step->decisionPoint : step->completionPoint;
        if (!anchor) continue;
        const WyvoMapPtr map = venue && anchor->mapId ? venue->maps.getById(*anchor->mapId) : nullptr;
        auto marker = std::make_shared<WyvoMovingObject>();
        marker->setCustomView(makeStepLabel(stepLabelText(*step), labelStyle, font));
        if (!map) continue;
        const cg::Point at{static_cast<float>(anchor->x()), static_cast<float>(anchor->y())};
        // Labels are added later on the main queue, while the legs below are drawn before this
        // call returns.
        ns::MainQueue::async([weakController, marker, map, at] {
            if (auto controller = weakController.lock())
                controller->addMovingObject(marker, map, at, kStepLabelLayerName);
        });
    }
    for (const auto& leg : paths) {
        if (!leg) continue;
        if (pathStyle)
            controller_->drawWayfindingPath(leg, pathStyle);
        else
            controller_->drawWayfindingPath(leg);
    }
}

float WyvoNavigation::getPixelsFromMillimeters(float millimeters) const {
    const std::optional<float> scale = usableScale(controller_);
    if (!scale) {
        ns::log("The current map has no millimetre scale: lengths cannot be turned into map pixels.");
        return 0;
    }
    // For example, 500 mm at 2.5 mm/px gives 200 pixels.
    return millimeters / *scale;
}

float WyvoNavigation::getPixelsFromInches(float inches) const {
    // For example, 2 inches is 50.8 mm, which at 2.5 mm/px gives 20.32 pixels.
    return getPixelsFromMillimeters(static_cast<float>(inches * kMillimetersPerInch));
}

}  // namespace wyvo
