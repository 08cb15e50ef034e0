/*
 * Builds the bottom map panel: the map view, a navigation banner, a drag handle and a focus
 * button, sized by a height constraint. make adds the panel to its parent before initialSetup,
 * which needs the superview to pin edges and to set the first height. Height changes come from
 * three places: device pitch picks a detent, a drag on the handle changes the constant directly,
 * and releasing the drag snaps to a detent. Pans on the map call onMapPanned_, which shows the
 * focus button and turns auto-focus off; pressing the button hides it and turns auto-focus back
 * on.
 */
#include "ar/presentation/IndoorMapView.hpp"

#include "ar/common/Helpers.hpp"
#include "platform/foundation/OperationQueue.hpp"
#include "platform/ui/ImageNamed.hpp"

namespace wyvo {

std::shared_ptr<IndoorMapView> IndoorMapView::make(const ui::ViewRef& mapView, const ui::ViewRef& onto,
                                                   const cg::Rect& frame) {
    // A null map view is replaced by an empty view, so setupSubviews always has something to add.
    auto panel = std::make_shared<IndoorMapView>(Token{}, mapView ? mapView : std::make_shared<ui::View>(), frame);
    // Added before initialSetup, which reads the superview; without a parent no edge or height
    // constraints are made.
    if (onto) onto->addSubview(panel);
    // The callbacks capture weakSelf, which needs the shared_ptr, so this setup cannot happen in
    // the constructor.
    panel->initialSetup();
    panel->setupSubviews();
    panel->checkMotionUpdates();
    return panel;
}

// Only styles the views it creates; nothing is added to the hierarchy until setupSubviews.
IndoorMapView::IndoorMapView(Token, ui::ViewRef mapView, const cg::Rect& frame)
    : ui::View(frame),
      mapView_(std::move(mapView)),
      topView_(std::make_shared<ui::View>()),
      topDarkLine_(std::make_shared<ui::View>()),
      navigationInstructionView_(NavigationInstructionsView::make()) {
    topView_->setBackgroundColor(ui::Color::clear());
    topView_->setUserInteractionEnabled(true);
    topView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    topDarkLine_->setBackgroundColor(ui::Color::darkGray());
    topDarkLine_->layer()->setCornerRadius(3);
    topDarkLine_->setTranslatesAutoresizingMaskIntoConstraints(false);
    navigationInstructionView_->setHidden(true);
    navigationInstructionView_->setUserInteractionEnabled(true);
    navigationInstructionView_->setTranslatesAutoresizingMaskIntoConstraints(false);
}

IndoorMapView::~IndoorMapView() {
    removeGestures();
}

// Valid only while the panel is owned by a shared_ptr, as make ensures.
std::weak_ptr<IndoorMapView> IndoorMapView::weakSelf() {
    return std::static_pointer_cast<IndoorMapView>(shared_from_this());
}

void IndoorMapView::updateNavigationInstruction(const NavigationInstruction& instruction) {
    navigationInstructionView_->setHidden(false);
    navigationInstructionView_->updateNavigationInstruction(instruction);
}

void IndoorMapView::endNavigation() {
    navigationInstructionView_->setHidden(true);
}

// The recognizer is attached to the 50-point handle strip only, so pans on the map itself reach
// the map.
void IndoorMapView::setupGestures() {
    panGestureRecognizer_ = std::make_shared<ui::PanGestureRecognizer>([weak = weakSelf()](ui::GestureRecognizer& r) {
        if (const auto panel = weak.lock()) panel->handlePanGesture(static_cast<ui::PanGestureRecognizer&>(r));
    });
    topView_->addGestureRecognizer(panGestureRecognizer_);
}

// Null until setupGestures has run, so destroying a panel before that removes nothing.
void IndoorMapView::removeGestures() {
    if (panGestureRecognizer_) topView_->removeGestureRecognizer(panGestureRecognizer_);
}

void IndoorMapView::initialSetup() {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    layer()->setCornerRadius(22);
    layer()->setMasksToBounds(true);
    // Without a superview, heightConstraint_ stays null; the later height changes check for that.
    if (const auto parent = superview()) {
        const double height = parent->frame().height();
        bottomAnchor().constraintEqualToAnchor(parent->bottomAnchor())->setActive(true);
        leadingAnchor().constraintEqualToAnchor(parent->leadingAnchor())->setActive(true);
        trailingAnchor().constraintEqualToAnchor(parent->trailingAnchor())->setActive(true);
        // The constant is the parent's height times the detent's raw value: with a parent 800 high
        // and a raw value of 0.5, it would be 400.
        heightConstraint_ = heightAnchor().constraintEqualToConstant(height * rawValue(indoorMapViewDetent_));
        heightConstraint_->setActive(true);
    }
    // Called through the map manager when the user pans the map: following stops, and the button
    // offers to restart it.
    onMapPanned_ = [weak = weakSelf()] {
        const auto panel = weak.lock();
        if (!panel) return;
        if (panel->autoFocusButton_) panel->autoFocusButton_->setHidden(false);
        if (panel->shouldAutoFocus_) panel->shouldAutoFocus_(false);
    };
}

void IndoorMapView::setupSubviews() {
    const auto self = shared_from_this();

    // The order of addSubview sets the stacking: map at the back, then banner, then handle strip,
    // then button on top.
    addSubview(mapView_);
    mapView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    mapView_->topAnchor().constraintEqualToAnchor(topAnchor())->setActive(true);
    mapView_->bottomAnchor().constraintEqualToAnchor(bottomAnchor())->setActive(true);
    mapView_->leadingAnchor().constraintEqualToAnchor(leadingAnchor())->setActive(true);
    mapView_->trailingAnchor().constraintEqualToAnchor(trailingAnchor())->setActive(true);

    const auto& banner = navigationInstructionView_;
    addSubview(banner);
    banner->topAnchor().constraintEqualToAnchor(topAnchor())->setActive(true);
    banner->heightAnchor().constraintEqualToConstant(100)->setActive(true);
    banner->leftAnchor().constraintEqualToAnchor(leftAnchor())->setActive(true);
    banner->rightAnchor().constraintEqualToAnchor(rightAnchor())->setActive(true);

    // The strip covers the top 50 points of the banner and lies above it, so drags there move the
    // panel.
    addSubview(topView_);
    topView_->topAnchor().constraintEqualToAnchor(topAnchor())->setActive(true);
    topView_->heightAnchor().constraintEqualToConstant(50)->setActive(true);
    topView_->leftAnchor().constraintEqualToAnchor(leftAnchor())->setActive(true);
    topView_->rightAnchor().constraintEqualToAnchor(rightAnchor())->setActive(true);

    topView_->addSubview(topDarkLine_);
    topDarkLine_->topAnchor().constraintEqualToAnchor(topView_->topAnchor(), 12)->setActive(true);
    topDarkLine_->heightAnchor().constraintEqualToConstant(6)->setActive(true);
    // The grab line is 15% of the strip's width, 12 below its top and centred.
    topDarkLine_->widthAnchor().constraintEqualToAnchor(topView_->widthAnchor(), 0.15)->setActive(true);
    topDarkLine_->centerXAnchor().constraintEqualToAnchor(topView_->centerXAnchor())->setActive(true);

    auto button = std::make_shared<ui::Button>();
    button->setImage(ui::systemImageNamed("scope"));
    const auto& layer = button->layer();
    layer->setCornerRadius(8);
    layer->setBorderColor(ca::Color::black());
    layer->setBorderWidth(1);
    layer->setShadowColor(ca::Color::black());
    layer->setShadowOpacity(0.5f);
    layer->setShadowOffset({0, 2});
    layer->setShadowRadius(4);
    layer->setMasksToBounds(false);
    button->setBackgroundColor(ui::Color::white());
    // Hidden until a pan on the map shows it through onMapPanned_.
    button->setHidden(true);
    // Both captures are weak, so the button's own action does not keep the button or the panel
    // alive.
    button->setAction([weak = weakSelf(), sender = std::weak_ptr<ui::Button>(button)] {
        const auto panel = weak.lock();
        const auto pressed = sender.lock();
        if (panel && pressed) panel->autoFocusButtonPressed(*pressed);
    });
    autoFocusButton_ = button;
    addSubview(button);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->topAnchor().constraintEqualToAnchor(topView_->bottomAnchor())->setActive(true);
    button->trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -16)->setActive(true);
    button->widthAnchor().constraintEqualToConstant(50)->setActive(true);
    button->heightAnchor().constraintEqualToConstant(50)->setActive(true);

    // Runs last, once topView_ is in the panel.
    setupGestures();
}

void IndoorMapView::checkMotionUpdates() {
    motionManager_.setDeviceMotionUpdateInterval(kMotionUpdateInterval);
    // Updates are delivered on the main queue, so the height changes run on the main thread.
    motionManager_.startDeviceMotionUpdates(
        cm::CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
        [weak = weakSelf()](const std::optional<cm::CMDeviceMotion>& motion, const std::optional<ns::Error>& error) {
            // A missing sample or any error skips the update and keeps the current detent.
            if (!motion || error) return;
            if (const auto panel = weak.lock()) panel->shouldUpdateIndoorMapHeight(motion->attitude.pitch);
        });
}

void IndoorMapView::shouldUpdateIndoorMapHeight(double pitch) {
    const double degrees = Helpers::toDegrees(pitch);
    // Not a number fails the comparison: treated as tilted.
    const Detents selected = degrees > kUprightPitchDegrees ? Detents::medium : Detents::large;
    // An unchanged detent returns early, so a stream of samples does not animate each time.
    if (selected == indoorMapViewDetent_) return;
    indoorMapViewDetent_ = selected;
    updateIndoorMapHeight();
}

void IndoorMapView::updateIndoorMapHeight() {
    const auto parent = superview();
    if (!parent) return;
    // A panel without a superview keeps its height.
    animateHeight(parent, parent->frame().height() * rawValue(indoorMapViewDetent_));
}

void IndoorMapView::animateHeight(const ui::ViewRef& superview, double height) {
    // Setting the constant and laying out the parent inside the block lets the change animate.
    ui::View::animateWithDuration(kHeightAnimationDuration, [&] {
        if (heightConstraint_) heightConstraint_->setConstant(height);
        superview->layoutIfNeeded();
    });
}

void IndoorMapView::autoFocusButtonPressed(ui::Button& sender) {
    sender.setHidden(true);
    if (shouldAutoFocus_) shouldAutoFocus_(true);
}

void IndoorMapView::handlePanGesture(ui::PanGestureRecognizer& recognizer) {
    const auto parent = superview();
    if (!parent) return;
    const double parentHeight = parent->frame().height();
    switch (recognizer.state()) {
        case ui::GestureRecognizerState::changed: {
            const cg::Vector translation = recognizer.translationInView(parent.get());
            // Dragging up gives a negative dy and a taller panel: a constant of 400 with dy of −20
            // becomes 420.
            const double constant = (heightConstraint_ ? heightConstraint_->constant() : 0) - translation.dy;
            if (heightConstraint_) heightConstraint_->setConstant(constant);
            // The panel's own frame follows its constraints when its superview places it.
            ui::LayoutEngine::placeSubviews(*parent);
            layoutIfNeeded();
            // The translation is reset to zero, so the next change adds only the new movement.
            recognizer.setTranslation({0, 0}, parent.get());
            break;
        }
        case ui::GestureRecognizerState::ended: {
            // On release, a panel taller than half its parent snaps to large, otherwise to medium:
            // with a parent 800 high, a frame of 450 picks large.
            const double target = frame().height() > parentHeight / 2 ? parentHeight * rawValue(Detents::large)
                                                                      : parentHeight * rawValue(Detents::medium);
            animateHeight(parent, target);
            break;
        }
        default:
            break;
    }
}

}  // namespace wyvo
