// The map controller: creation, forgetting state and lazily made fields.
#include "map-engine/controller/WyvoController.hpp"

#include <utility>

namespace wyvo {

std::shared_ptr<WyvoController> WyvoController::initWithCanvas(WyvoCanvasRef canvas, WyvoActiveVenuePtr venue) {
    // The constructor is private, so `new` is wrapped here rather than using make_shared; owning
    // the controller through a shared_ptr is also what lets weak_from_this in renderer() give a
    // live reference.
    std::shared_ptr<WyvoController> controller(new WyvoController(std::move(canvas), std::move(venue)));
    controller->setupCanvasProperties();
    return controller;
}

WyvoController::WyvoController(WyvoCanvasRef canvas, WyvoActiveVenuePtr venue)
    : activeVenue_(std::move(venue)), stage_(std::move(canvas)) {}

void WyvoController::setupCanvasProperties() {
    ns::Dict properties;
    if (activeVenue_) {
        if (activeVenue_->labelType) properties.set("labelType", *activeVenue_->labelType);
        if (activeVenue_->clustering) properties.set("clustering", *activeVenue_->clustering);
    }
    // The dictionary goes to the canvas even when empty, as long as there is a canvas.
    if (stage_) stage_->setCanvasLabelType(properties);
}

void WyvoController::destroyActiveVenue() {
    activeVenue_.reset();
    currentMap_.reset();
    currentFloor_.reset();
    currentBuilding_.reset();
    statesDictionary_.clear();
    unitStyleRules_.clear();
    emptyUnitStyledMaps_.clear();
    destUnitStyledMaps_.clear();
    currentPathsPerFloor_.clear();
    currentPathStyle_.reset();
    iconsArray_.clear();
    amenityTypeIcons_.clear();
    pathTypeIcons_.clear();
    iconDefaultStyles_.clear();
    pendingIconStyles_.clear();
    // The icon lists were just emptied, so the canvas drops its placed icons too.
    if (stage_) stage_->removeIconsArray();
    mapLabels_.reset();
    displayModeFont_.reset();
    // `core` is never set (see core()), so there is no service to ask here.
}

// Each destroy step resets its own level and every level below it, so no map stays current without
// its floor.
void WyvoController::destroyBuilding() {
    currentBuilding_.reset();
    currentFloor_.reset();
    currentMap_.reset();
}

void WyvoController::destroyFloor() {
    currentFloor_.reset();
    currentMap_.reset();
}

void WyvoController::destroyMap() {
    currentMap_.reset();
}

const std::shared_ptr<WyvoRendering>& WyvoController::renderer() {
    if (!renderer_) {
        renderer_ = std::make_shared<WyvoRendering>(stage_);
        // The delegate is set only when the kit is first made, so this happens once per
        // controller.
        if (stage_) stage_->setMapDelegate(weak_from_this());
    }
    return renderer_;
}

const std::shared_ptr<WyvoASGrid>& WyvoController::grid() {
    // A null grid is not kept, so the next call asks the venue again.
    if (!grid_ && activeVenue_) grid_ = activeVenue_->getGrid();
    return grid_;
}

}  // namespace wyvo
