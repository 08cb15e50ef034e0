#pragma once
// The map engine's entry object. A host fills WyvoOptions, creates Wyvo with them and sets a delegate;
// Wyvo checks the options, starts the venue data service, loads the venue and one building, makes the
// map controller on the given canvas, applies the options to it, shows the first map and reports with
// wyvoInitialized. Afterwards it passes the map events the controller forwards on to its delegate.
//
// Start-up failures reach the delegate as WyvoError objects through wyvoInitialized, always after
// initWithOptions has returned (so a delegate set right after creation hears them):
//   type 1 "Invalid Customer ID", "Invalid Host", "Invalid Client ID", "Invalid Clientsecret",
//          "Invalid venue ID", "Invalid Map ID"
//   the data service's own errors, after the log lines "Error Populating Venue <message>" and
//   "Error Populating Building <message>"
//   the controller's error when the first map cannot be shown.
// Main thread only; the data service's completions arrive on the main queue.
#include <memory>

#include "corekit/WyvoActiveVenue.hpp"
#include "corekit/WyvoError.hpp"
#include "corekit/WyvoWCore.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoDelegate.hpp"
#include "map-engine/controller/WyvoOptions.hpp"
#include "map-engine/controller/WyvoControllerDelegate.hpp"

namespace wyvo {

class Wyvo : public WyvoWCoreDelegate,
             public WyvoControllerDelegate,
             public std::enable_shared_from_this<Wyvo> {
  public:
    // Starts up with the options (null: all defaults).
    static std::shared_ptr<Wyvo> initWithOptions(WyvoOptionsRef options);

    std::shared_ptr<WyvoDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WyvoDelegate> delegate) { delegate_ = std::move(delegate); }

    const WyvoOptionsRef& options() const { return options_; }
    const std::shared_ptr<WyvoWCore>& core() const { return core_; }
    const WyvoActiveVenuePtr& activeVenue() const { return activeVenue_; }
    // Null until the building is loaded.
    const WyvoControllerRef& controller() const { return controller_; }

    // The first map: shown with showDefaultMap, else the map showMapWithId (none: start-up ends here).
    void callToShowMap();
    // Shows showMapWithId, or the default floor map of the venue's default building when that is -1.
    void showMap();
    // Sends wyvoInitialized with the error (null: success).
    void fireDelegate(const WyvoErrorPtr& error);

    // From the data service.
    void wayfindDataLoaded() override;
    // From the controller: passed on unchanged (the ends of zooms and pans stay with the controller).
    void canvasDetectedTapOnElement(WyvoCanvas& canvas, const WyvoTapElement& element, cg::Point point) override;
    void canvasDetectedDoubleTapOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                          cg::Point point) override;
    void canvasDetectedLongPressOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                          cg::Point point) override;
    void canvasScrollViewDidZoom(WyvoCanvas& canvas, float zoomScale) override;
    void canvasScrollViewDidScroll(WyvoCanvas& canvas, ui::ScrollView& scrollView) override;
    void canvasScrollViewDidPan(WyvoCanvas& canvas, cg::Point point) override;
    void canvasScrollViewDidRotateByDegrees(WyvoCanvas& canvas, float degrees) override;
    bool implementsMovingObjectAnimationComplete() const override { return true; }
    void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& movingObject) override;

  private:
    explicit Wyvo(WyvoOptionsRef options);
    void start();
    // Reports on a later turn of the main queue.
    void fireDelegateLater(WyvoErrorPtr error);
    void buildingLoaded(const WyvoActiveVenuePtr& venue);

    WyvoOptionsRef options_;
    std::weak_ptr<WyvoDelegate> delegate_;
    std::shared_ptr<WyvoWCore> core_;
    WyvoActiveVenuePtr activeVenue_;
    WyvoControllerRef controller_;
};

using WyvoRef = std::shared_ptr<Wyvo>;

}  // namespace wyvo
