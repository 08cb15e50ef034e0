/*
 * Runs the engine's start-up as a chain of asynchronous steps: option checks, setting up the data
 * service, loading the venue and then one building, building the controller, applying the options
 * and showing the first map. Each callback holds only a weak pointer to the Wyvo, so releasing the
 * instance ends the chain without a report. Every ending, success or failure, reaches the delegate
 * through fireDelegate. Once running, the object relays controller and data-service events to its
 * delegate unchanged.
 */
#include "map-engine/controller/Wyvo.hpp"

#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

namespace {

// Every option error uses error type 1 and no further detail.
WyvoErrorPtr optionError(const char* description) {
    return WyvoError::initWithErrorType(1, std::nullopt, description);
}

}  // namespace

std::shared_ptr<Wyvo> Wyvo::initWithOptions(WyvoOptionsRef options) {
    // start runs only once the shared_ptr owns the object, since it hands out shared_from_this and
    // weak_from_this, which need an owner. Null options become defaults.
    std::shared_ptr<Wyvo> wyvo(new Wyvo(options ? std::move(options) : std::make_shared<WyvoOptions>()));
    wyvo->start();
    return wyvo;
}

Wyvo::Wyvo(WyvoOptionsRef options) : options_(std::move(options)) {}

void Wyvo::start() {
    WyvoOptions& o = *options_;
    const char* invalid = nullptr;
    // The checks run in order and only the first failing one is reported: options with an invalid
    // customer ID and an empty host report only "Invalid Customer ID".
    if (o.customerId == -1)
        invalid = "Invalid Customer ID";
    else if (o.host.empty())
        invalid = "Invalid Host";
    else if (o.clientId.empty())
        invalid = "Invalid Client ID";
    else if (o.clientSecret.empty())
        invalid = "Invalid Clientsecret";
    if (invalid) {
        // Reported on a later turn, because the caller cannot have set a delegate before
        // initWithOptions returns.
        fireDelegateLater(optionError(invalid));
        return;
    }
    if (o.venueId == -1) {
        // The host hears of it too, so that it does not wait for ever.
        ns::log("Invalid venue ID");
        fireDelegateLater(optionError("Invalid venue ID"));
        return;
    }
    // Only an unset value becomes true; an explicit false is kept and passed on as false.
    if (!o.autoReloadCache) o.autoReloadCache = true;

    core_ = WyvoWCore::create();
    // The customer setup comes before the delegate, the cache clearing and the venue request; an
    // empty locale is sent as "en-US".
    core_->initCustomerWithDictionary(ns::Dict{{"customerId", o.customerId},
                                               {"autoReloadCache", *o.autoReloadCache},
                                               {"host", o.host},
                                               {"clientId", o.clientId},
                                               {"clientSecret", o.clientSecret},
                                               {"locale", o.locale.empty() ? std::string("en-US") : o.locale}});
    core_->setDelegate(std::weak_ptr<WyvoWCoreDelegate>(shared_from_this()));
    if (o.clearCacheData) core_->clearAllCache();

    std::weak_ptr<Wyvo> weakSelf = weak_from_this();
    core_->populateVenueByVenueId(o.venueId, [weakSelf](WyvoActiveVenuePtr venue, WyvoErrorPtr error) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A null venue without an error is still a failure, reported as kWyvoErrorNotFound with
        // "No venue".
        if (error || !venue) {
            if (!error) error = WyvoError::initWithErrorType(kWyvoErrorNotFound, std::nullopt, "No venue");
            ns::log("Error Populating Venue " + error->text());
            self->fireDelegate(error);
            return;
        }
        // Kept before the building loads; showMap later looks up the chosen building in it.
        self->activeVenue_ = venue;
        std::int64_t buildingId = self->options_->buildingId;
        // -1 means no building was chosen: the venue's default building is used, and when there is
        // none, -1 is passed on to the data service.
        if (buildingId == -1) {
            auto building = venue->buildings.getDefault();
            buildingId = building ? building->id : -1;
        }
        self->core_->populateBuildingInVenue(venue, buildingId, [weakSelf](WyvoActiveVenuePtr loaded,
                                                                           WyvoErrorPtr failure) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (failure || !loaded) {
                if (!failure)
                    failure = WyvoError::initWithErrorType(kWyvoErrorNotFound, std::nullopt, "No building");
                ns::log("Error Populating Building " + failure->text());
                self->fireDelegate(failure);
                return;
            }
            self->buildingLoaded(loaded);
        });
    });
}

void Wyvo::buildingLoaded(const WyvoActiveVenuePtr& venue) {
    const WyvoOptions& o = *options_;
    // The controller is built on o.stage with the venue as returned by the building load.
    controller_ = WyvoController::initWithCanvas(o.stage, venue);
    controller_->setDelegate(std::weak_ptr<WyvoControllerDelegate>(shared_from_this()));
    WyvoController& c = *controller_;

    if (o.showAllImageMapLabels) c.showAllImageMapLabelsWithOptions(o.imageMapLabelOptions);
    if (o.mapLabelFont) c.setMapLabelFont(o.mapLabelFont);
    if (o.mapLabelWyvoFont) c.setMapLabelWyvoFont(o.mapLabelWyvoFont);
    if (o.showAllTextMapLabels) c.showAllTextMapLabelsWithOptions(o.textMapLabelOptions);
    // displayModeFont wins over displayModeWyvoFont; with neither, the display mode is applied
    // with a null font.
    if (o.applyDisplayMode) {
        if (o.displayModeFont)
            c.applyDisplayModeToAllUnitsWithFont(o.displayModeFont);
        else if (o.displayModeWyvoFont)
            c.applyDisplayModeToAllUnitsWithWyvoFont(o.displayModeWyvoFont);
        else
            c.applyDisplayModeToAllUnitsWithFont(nullptr);
    }
    if (!o.panGesture) c.disablePanGestures();
    if (!o.scaleGesture) c.disableScaleGestures();
    if (!o.rotationGesture) c.disableRotationGestures();
    if (o.jsonStyle) c.useCustomStyleSheet(*o.jsonStyle);
    for (const auto& name : o.hiddenLayers) c.hideLayer(name);
    if (o.userLocationOptions) {
        const auto& u = *o.userLocationOptions;
        c.updateUserLocation(u.point, u.floor, u.orientation, u.confidenceRadius);
    }
    if (o.parseAllMaps) {
        // Each failing map is reported as it comes; the last report (null) leads to the first map.
        std::weak_ptr<Wyvo> weakSelf = weak_from_this();
        c.parseAllMapsWithCompletionHandler([weakSelf](WyvoErrorPtr error) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Each report goes to wyvoParsedAllMaps, but only a null error continues start-up, so
            // wyvoInitialized waits for that one.
            if (auto d = self->delegate()) d->wyvoParsedAllMaps(error);
            if (!error) self->callToShowMap();
        });
    } else {
        callToShowMap();
    }
}

void Wyvo::callToShowMap() {
    // With neither option, start-up ends here and success is reported without showing a map.
    if (options_->showDefaultMap || options_->showMapWithId != -1)
        showMap();
    else
        fireDelegate(nullptr);
}

void Wyvo::showMap() {
    if (!controller_) return;
    std::int64_t mapId = options_->showMapWithId;
    WyvoMapPtr map;
    if (mapId == -1) {
        // With a building chosen, its own default floor; else the venue's default building's.
        WyvoBuildingPtr building;
        if (activeVenue_ && options_->buildingId != -1)
            building = activeVenue_->buildings.getById(options_->buildingId);
        if (!building && activeVenue_) building = activeVenue_->buildings.getDefault();
        WyvoFloorPtr floor = building ? building->floors.getDefault() : nullptr;
        // A floor without a map leaves map null, which is reported as "Invalid Map ID".
        if (floor && floor->map) map = floor->map;
    } else if (const auto& venue = controller_->activeVenue()) {
        map = venue->maps.getById(mapId);
    }
    // The map is looked up again by id in the controller's venue, so showMap gets the object the
    // controller holds; an id that venue lacks becomes "Invalid Map ID".
    if (map && controller_->activeVenue()) map = controller_->activeVenue()->maps.getById(map->id);
    if (!map) {
        fireDelegate(optionError("Invalid Map ID"));
        return;
    }
    std::weak_ptr<Wyvo> weakSelf = weak_from_this();
    // Absent map options are sent as an empty dictionary.
    controller_->showMap(map, options_->mapOptions.value_or(ns::Dict{}), [weakSelf](WyvoErrorPtr error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (error) {
            self->fireDelegate(error);
            return;
        }
        const WyvoOptions& o = *self->options_;
        // Amenities, path types and scale limits are applied only after the map is shown, and
        // success is reported last.
        if (o.showAllAmenities) self->controller_->showAllAmenitiesWithOptions(o.amenityOptions);
        if (o.showAllPathTypes) self->controller_->showAllPathTypesWithOptions(o.pathTypeOptions);
        self->controller_->setMinScale(o.minScale, o.maxScale);
        self->fireDelegate(nullptr);
    });
}

void Wyvo::fireDelegate(const WyvoErrorPtr& error) {
    // Reports on the current turn; with no delegate set, the report is dropped.
    if (auto d = delegate()) d->wyvoInitialized(error);
}

void Wyvo::fireDelegateLater(WyvoErrorPtr error) {
    std::weak_ptr<Wyvo> weakSelf = weak_from_this();
    // A Wyvo released before the task runs drops the report.
    ns::MainQueue::async([weakSelf, error = std::move(error)] {
        if (auto self = weakSelf.lock()) self->fireDelegate(error);
    });
}

// Passing events on --------------------------------------------------------------------------------------

void Wyvo::wayfindDataLoaded() {
    if (auto d = delegate()) d->wayfindDataLoaded();
}
void Wyvo::canvasDetectedTapOnElement(WyvoCanvas& canvas, const WyvoTapElement& element, cg::Point point) {
    if (auto d = delegate()) d->canvasDetectedTapOnElement(canvas, element, point);
}
void Wyvo::canvasDetectedDoubleTapOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element, cg::Point point) {
    if (auto d = delegate()) d->canvasDetectedDoubleTapOnElement(canvas, element, point);
}
void Wyvo::canvasDetectedLongPressOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element, cg::Point point) {
    if (auto d = delegate()) d->canvasDetectedLongPressOnElement(canvas, element, point);
}
void Wyvo::canvasScrollViewDidZoom(WyvoCanvas& canvas, float zoomScale) {
    if (auto d = delegate()) d->canvasScrollViewDidZoom(canvas, zoomScale);
}
void Wyvo::canvasScrollViewDidScroll(WyvoCanvas& canvas, ui::ScrollView& scrollView) {
    if (auto d = delegate()) d->canvasScrollViewDidScroll(canvas, scrollView);
}
void Wyvo::canvasScrollViewDidPan(WyvoCanvas& canvas, cg::Point point) {
    if (auto d = delegate()) d->canvasScrollViewDidPan(canvas, point);
}
void Wyvo::canvasScrollViewDidRotateByDegrees(WyvoCanvas& canvas, float degrees) {
    if (auto d = delegate()) d->canvasScrollViewDidRotateByDegrees(canvas, degrees);
}
void Wyvo::movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& movingObject) {
    if (auto d = delegate()) d->movingObjectAnimationComplete(movingObject);
}

}  // namespace wyvo
