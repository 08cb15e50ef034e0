#pragma once
// The 2D map panel at the bottom of the AR screen: the indoor map's canvas, a grip strip on its top edge
// by which the user drags the panel higher or lower, the instruction banner across its top and an
// auto-focus button that brings the map back to the user after the user panned it.
//
// Its height follows the phone's posture: held upright (pitch above 40°) the panel takes 0.45 of its
// superview's height, tilted towards flat 0.85; each change animates over 0.3 s. A drag moves the height
// with the finger, unbounded, and on release snaps to 0.85 when the panel is taller than half the
// superview, else to 0.45; a drag leaves the posture's detent alone.
//
// The panel attaches itself to the view given at creation and places itself there by constraints. The
// posture comes from device-motion updates every 0.5 s on the main operation queue, which run for the
// panel's life. The panel's callbacks and its motion handler hold it weakly. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "ar/common/NavigationInstruction.hpp"
#include "ar/presentation/NavigationInstructionsView.hpp"
#include "platform/motion/CMMotionManager.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class IndoorMapView : public ui::View {
    struct Token {
        explicit Token() = default;
    };

  public:
    // The panel's height as a fraction of its superview's height.
    enum class Detents {
        small,   // 0.25: never chosen by the panel
        medium,  // 0.45: at creation and while the phone is held upright
        large,   // 0.85: while the phone is tilted towards flat
    };
    static constexpr double rawValue(Detents detent) {
        switch (detent) {
            case Detents::small:
                return 0.25;
            case Detents::medium:
                return 0.45;
            case Detents::large:
                return 0.85;
        }
        return 0;
    }
    // The case with exactly this raw value; nothing for any other number.
    static constexpr std::optional<Detents> detents(double rawValue) {
        if (rawValue == 0.25) return Detents::small;
        if (rawValue == 0.45) return Detents::medium;
        if (rawValue == 0.85) return Detents::large;
        return std::nullopt;
    }

    // The only way to make a panel: it shows `mapView` (a new empty view when null), adds itself on top of
    // `onto`'s subviews (when `onto` is not null), places itself and its parts, and starts following the
    // phone's posture.
    static std::shared_ptr<IndoorMapView> make(const ui::ViewRef& mapView, const ui::ViewRef& onto,
                                               const cg::Rect& frame = cg::Rect::zero());
    IndoorMapView(Token, ui::ViewRef mapView, const cg::Rect& frame);
    ~IndoorMapView() override;

    // Public fields.
    virtual Detents indoorMapViewDetent() const { return indoorMapViewDetent_; }
    virtual void setIndoorMapViewDetent(Detents detent) { indoorMapViewDetent_ = detent; }
    virtual const ui::ViewRef& mapView() const { return mapView_; }
    virtual void setMapView(ui::ViewRef mapView) { mapView_ = std::move(mapView); }
    virtual const ui::ButtonRef& autoFocusButton() const { return autoFocusButton_; }
    virtual void setAutoFocusButton(ui::ButtonRef button) { autoFocusButton_ = std::move(button); }
    virtual const ui::LayoutConstraintRef& heightConstraint() const { return heightConstraint_; }
    virtual void setHeightConstraint(ui::LayoutConstraintRef constraint) { heightConstraint_ = std::move(constraint); }
    // Told false when the user pans the map, true when the auto-focus button is pressed.
    virtual const std::function<void(bool)>& shouldAutoFocus() const { return shouldAutoFocus_; }
    virtual void setShouldAutoFocus(std::function<void(bool)> callback) { shouldAutoFocus_ = std::move(callback); }
    // Call it when the user pans the map: it shows the auto-focus button and tells shouldAutoFocus false.
    virtual const std::function<void()>& onMapPanned() const { return onMapPanned_; }
    virtual void setOnMapPanned(std::function<void()> callback) { onMapPanned_ = std::move(callback); }

    // The parts: the grip strip, its grip mark and the banner.
    const ui::ViewRef& topView() const { return topView_; }
    const ui::ViewRef& topDarkLine() const { return topDarkLine_; }
    const std::shared_ptr<NavigationInstructionsView>& navigationInstructionView() const {
        return navigationInstructionView_;
    }

    // Shows the banner with the instruction.
    virtual void updateNavigationInstruction(const NavigationInstruction& instruction);
    // Hides the banner; it keeps its texts.
    virtual void endNavigation();

    // Seconds of every height animation; seconds between two posture samples; the pitch in degrees above
    // which the phone counts as upright.
    static constexpr double kHeightAnimationDuration = 0.3;
    static constexpr double kMotionUpdateInterval = 0.5;
    static constexpr double kUprightPitchDegrees = 40;

  private:
    void setupGestures();
    void removeGestures();
    void initialSetup();
    void setupSubviews();
    void checkMotionUpdates();
    void shouldUpdateIndoorMapHeight(double pitch);
    void updateIndoorMapHeight();
    void autoFocusButtonPressed(ui::Button& sender);
    void handlePanGesture(ui::PanGestureRecognizer& recognizer);
    // Animates the height constraint's constant to `height` and lays out the superview.
    void animateHeight(const ui::ViewRef& superview, double height);
    std::weak_ptr<IndoorMapView> weakSelf();

    Detents indoorMapViewDetent_ = Detents::medium;
    ui::ViewRef mapView_;
    ui::ButtonRef autoFocusButton_;
    cm::CMMotionManager motionManager_;
    std::shared_ptr<ui::PanGestureRecognizer> panGestureRecognizer_;
    ui::LayoutConstraintRef heightConstraint_;
    std::function<void(bool)> shouldAutoFocus_;
    std::function<void()> onMapPanned_;
    ui::ViewRef topView_;
    ui::ViewRef topDarkLine_;
    std::shared_ptr<NavigationInstructionsView> navigationInstructionView_;
};

}  // namespace wyvo
