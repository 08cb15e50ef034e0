/*
 * A map marker built from layers: a pulsing disc and a confidence disc underneath, then on top
 * either an image view, a host-given custom view, or a white disc with a coloured dot. Setters
 * store their value and, only while the marker has a superview, raise shouldRedraw_; a repeating
 * main run loop timer, firing every pulse duration plus delay, rebuilds all layers when that flag
 * is set. Joining a superview rebuilds at once and starts the timer, leaving stops it, and either
 * way superviewBlock_ runs. WyvoUserLocation is a lazily made, single shared marker built on this.
 */
#include "map-engine/rendering/WyvoMovingObject.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {

namespace {

// Keys under which the pulse groups and the bounce are added to a layer.
constexpr const char* kPulseKey = "pulse";
constexpr const char* kPopInKey = "popIn";

// A square layer of `side` centred on `centre`, round, filled with `color`.
void shapeRound(ca::Layer& layer, double side, cg::Point centre) {
    // Bounds sit at the origin, so the centre comes only from the position; a corner radius of
    // half the side makes the square a circle.
    layer.setBounds(cg::Rect::make(0, 0, side, side));
    layer.setPosition(centre);
    layer.setCornerRadius(side / 2);
}

ca::AnimationRef scaleAnimation(double from, double to, double duration) {
    // This key path scales both axes together.
    auto a = ca::BasicAnimation::animationWithKeyPath("transform.scale.xy");
    a->fromValue = from;
    a->toValue = to;
    a->duration = duration;
    return a;
}

// The dot's breathing: 80 % to full size and opacity and back, forever.
std::shared_ptr<ca::AnimationGroup> dotPulseGroup(double duration) {
    auto group = ca::AnimationGroup::animation();
    group->duration = duration;
    group->repeatCount = ca::Animation::kRepeatForever;
    group->removedOnCompletion = false;
    // Autoreversing, the group runs from 0.8 to 1 over one duration and back over the next, so a
    // full breath takes twice the duration.
    group->autoreverses = true;
    group->timingFunction = ca::TimingFunction::defaultTiming;
    group->speed = 1;
    group->fillMode = ca::FillMode::both;
    auto opacity = ca::BasicAnimation::animationWithKeyPath("opacity");
    opacity->fromValue = 0.8;
    opacity->toValue = 1.0;
    opacity->duration = duration;
    group->animations = {scaleAnimation(0.8, 1, duration), opacity};
    return group;
}

}  // namespace

// Starts at 22 by 22 points; the layers take their sizes from these bounds when they are built.
WyvoMovingObject::WyvoMovingObject() : WyvoItemView(cg::Rect::make(0, 0, 22, 22)) {
    setAnchorPoint({0.5, 0.5});
    setUserInteractionEnabled(true);
    rotateWithMap = false;
    scaleWithMap = false;
    // Runs on every superview change, removal included, so each one plays the bounce.
    superviewBlock_ = [](WyvoMovingObject& object, const std::shared_ptr<ui::View>&) { object.popIn(); };
}

WyvoMovingObject::~WyvoMovingObject() {
    stopRedrawTimer();
    if (animateTimer_) animateTimer_->invalidate();
}

void WyvoMovingObject::flagRedraw() {
    // Changes made while detached are not flagged; the rebuild on joining a superview picks them
    // up.
    if (superview()) shouldRedraw_ = true;
}

// Setters -----------------------------------------------------------------------------------------------

void WyvoMovingObject::setImage(std::shared_ptr<const cg::Image> image) {
    image_ = std::move(image);
    flagRedraw();
}

void WyvoMovingObject::setPulseColor(const ui::Color& color) {
    pulseColor_ = color;
    flagRedraw();
}

void WyvoMovingObject::setConfidenceColor(const ui::Color& color) {
    confidenceColor_ = color;
    flagRedraw();
}

void WyvoMovingObject::setConfidenceAlpha(float alpha) {
    confidenceAlpha_ = alpha;
    flagRedraw();
}

void WyvoMovingObject::setStartAlpha(float alpha) {
    startAlpha_ = alpha;
    flagRedraw();
}

void WyvoMovingObject::setEndAlpha(float alpha) {
    endAlpha_ = alpha;
    flagRedraw();
}

void WyvoMovingObject::setDelayBetweenPulseCycles(double seconds) {
    delayBetweenPulseCycles_ = seconds;
    flagRedraw();
}

void WyvoMovingObject::setPulseAnimationDuration(double seconds) {
    pulseAnimationDuration_ = seconds;
    flagRedraw();
}

void WyvoMovingObject::setColor(const ui::Color& color) {
    // Computed in single precision, as the colour is handed on.
    color_ = ui::Color::fromRGBA(static_cast<float>(color.red()), static_cast<float>(color.green()),
                                 static_cast<float>(color.blue()), static_cast<float>(color.alpha()));
    if (imageView_) imageView_->setTintColor(color_);
    // The dot's colour changes at once only when the dot is what is shown; otherwise the next
    // rebuild uses the new colour.
    if (!image_ && !customView_ && dotLayer_) dotLayer_->setBackgroundColor(ui::layerColor(color_));
    flagRedraw();
}

void WyvoMovingObject::setWidth(float width) {
    const cg::Rect f = frame();
    // Only the frame changes here; the layers keep their built sizes until a rebuild.
    setFrame(cg::Rect::make(f.origin.x, f.origin.y, width, f.size.height));
    width_ = width;
    flagRedraw();
}

void WyvoMovingObject::setHeight(float height) {
    const cg::Rect f = frame();
    setFrame(cg::Rect::make(f.origin.x, f.origin.y, f.size.width, height));
    height_ = height;
    flagRedraw();
}

void WyvoMovingObject::setConfidenceRadius(float value) {
    // An equal value returns without flagging a redraw. The value is used as the side of each
    // disc, and the existing layers are resized in place without being re-centred.
    if (value == confidenceRadius_) return;
    confidenceRadius_ = value;
    for (const auto& layer : {confidenceLayer_, pulseLayer_}) {
        if (!layer) continue;
        layer->setBounds(cg::Rect::make(0, 0, value, value));
        layer->setCornerRadius(value / 2.0);
    }
    flagRedraw();
}

void WyvoMovingObject::setOrientation(float degrees) {
    // Degrees become radians, e.g. 90 gives π/2, and the turn is animated over half a second at a
    // steady rate.
    ui::View::animateWithDuration(
        0.5, 0, ui::ViewAnimationOptions::curveLinear | ui::ViewAnimationOptions::allowUserInteraction,
        [&] { setTransform(cg::AffineTransform::makeRotation(degrees * std::numbers::pi / 180)); });
    orientation_ = degrees;
    flagRedraw();
}

void WyvoMovingObject::setUserLocationTransform(const cg::AffineTransform& transform) {
    // Kept so that layers built later get it too; it also goes at once to whichever content is
    // current, and the two dot layers are built if missing, though only a rebuild adds them to the
    // layer tree.
    userLocationTransform_ = transform;
    if (image_) {
        buildImageView()->setTransform(transform);
    } else if (customView_) {
        customView_->setTransform(transform);
    } else {
        buildDotLayer()->setAffineTransform(transform);
        buildWhiteDotLayer()->setAffineTransform(transform);
    }
    flagRedraw();
}

void WyvoMovingObject::snapToWayfindingPathWithThreshold(float threshold) {
    snapToGrid_ = false;
    snapToWaypoint_ = false;
    shouldSnapToWayfindingPath_ = true;
    // Turns off the other two snapping modes; a threshold of zero or less becomes 30.
    snapToWayfindingPathThreshold_ = threshold > 0 ? threshold : 30;
}

// Superview, redraw and appearance -----------------------------------------------------------------------

void WyvoMovingObject::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    // Deliberately not the item view's behaviour: a moving object keeps no originalTransform here.
    if (newSuperview) {
        // Rebuilt before the view is attached, so it arrives drawn with the current settings and
        // with a running timer.
        rebuildLayers();
    } else {
        stopRedrawTimer();
    }
    if (superviewBlock_) superviewBlock_(*this, newSuperview);
}

void WyvoMovingObject::rebuildLayers() {
    // Every layer is removed and dropped, so the build calls below make fresh ones from the
    // current settings and transform.
    for (auto* layer : {&pulseLayer_, &confidenceLayer_, &dotLayer_}) {
        if (*layer) (*layer)->removeFromSuperlayer();
        layer->reset();
    }
    if (whiteDotLayer_) whiteDotLayer_->removeFromSuperlayer();
    whiteDotLayer_.reset();
    pulseAnimationGroup_.reset();
    // The image view survives while there is still an image, keeping its frame and transform;
    // without an image it goes.
    if (!image_ && imageView_) {
        imageView_->removeFromSuperview();
        imageView_.reset();
    }
    // One content at a time: a custom view shown before goes when a picture or another view replaces it
    // (unless the host has put it elsewhere meanwhile).
    const auto shownCustom = shownCustomView_.lock();
    // Removed only while it is still this view's subview, and only when an image or a different
    // custom view takes its place.
    if (shownCustom && (image_ || shownCustom != customView_) && shownCustom->superview().get() == this)
        shownCustom->removeFromSuperview();
    shownCustomView_.reset();

    // The two discs are added before the content, so the image, custom view or dots lie above
    // them.
    layer()->addSublayer(buildPulseLayer());
    layer()->addSublayer(buildConfidenceLayer());

    if (image_) {
        const auto& view = buildImageView();
        view->setImage(image_);
        addSubview(view);
    } else if (customView_) {
        const cg::Rect b = bounds();
        customView_->setCenter({b.midX(), b.midY()});
        addSubview(customView_);
        shownCustomView_ = customView_;
    } else {
        layer()->addSublayer(buildWhiteDotLayer());
        layer()->addSublayer(buildDotLayer());
    }
    // Each rebuild replaces the timer, so the next tick comes a whole interval after this rebuild.
    startRedrawTimer();
}

void WyvoMovingObject::updateAnimation(ns::Timer& /*timer*/) {
    if (!shouldRedraw_) return;
    // Cleared before rebuilding, so one tick handles any number of changes made since the last
    // one.
    shouldRedraw_ = false;
    rebuildLayers();
}

void WyvoMovingObject::startRedrawTimer() {
    stopRedrawTimer();
    const double interval = pulseAnimationDuration_ + delayBetweenPulseCycles_;
    // The test also rejects NaN: 1.5 plus 1 gives a 2.5 s timer, while 0 plus 0 or a NaN sum gives
    // none.
    if (!(interval > 0)) return;  // no sensible interval: no timer (it would otherwise fire at once, always)
    const std::weak_ptr<ui::View> weak = weak_from_this();
    // The timer holds the view only weakly; once the view is gone or has no superview, the timer
    // invalidates itself.
    animationTimer_ = ns::RunLoop::main().scheduleTimer(interval, true, [weak](ns::Timer& timer) {
        auto self = std::static_pointer_cast<WyvoMovingObject>(weak.lock());
        if (!self || !self->superview()) {
            timer.invalidate();
            return;
        }
        self->updateAnimation(timer);
    });
}

void WyvoMovingObject::stopRedrawTimer() {
    if (animationTimer_) animationTimer_->invalidate();
    animationTimer_.reset();
}

void WyvoMovingObject::popIn() {
    auto bounce = ca::KeyframeAnimation::animationWithKeyPath("transform.scale");
    bounce->values = {0.05, 1.25, 0.8, 1.1, 0.9, 1.0};
    bounce->duration = 0.3;
    // From 5 % through an overshoot to 125 % and smaller swings to full size; six values make five
    // segments, each eased in and out.
    bounce->timingFunctions.assign(bounce->values.size() - 1, ca::TimingFunction::easeInEaseOut);
    layer()->addAnimation(bounce, kPopInKey);
}

// The layers --------------------------------------------------------------------------------------------

const ca::LayerRef& WyvoMovingObject::buildPulseLayer() {
    // Built once per rebuild; later calls return the same layer.
    if (pulseLayer_) return pulseLayer_;
    const cg::Rect b = bounds();
    pulseLayer_ = std::make_shared<ca::Layer>();
    shapeRound(*pulseLayer_, confidenceRadius_, {b.midX(), b.midY()});
    pulseLayer_->setBackgroundColor(ui::layerColor(pulseColor_));
    pulseLayer_->setOpacity(0);  // only its animation shows it
    pulseLayer_->setContentsScale(ui::Screen::main().scale());

    // An infinite delay means no pulse, and the layer stays at opacity 0.
    if (delayBetweenPulseCycles_ != INFINITY) {
        const double pulse = pulseAnimationDuration_;
        auto group = ca::AnimationGroup::animation();
        // A cycle lasts pulse plus delay but the animations only the pulse; with 1.5 and 1 the
        // disc grows from nothing and fades during the first 1.5 s of each 2.5 s cycle.
        group->duration = pulse + delayBetweenPulseCycles_;
        group->repeatCount = ca::Animation::kRepeatForever;
        group->removedOnCompletion = false;
        group->timingFunction = ca::TimingFunction::defaultTiming;
        auto fade = ca::KeyframeAnimation::animationWithKeyPath("opacity");
        fade->duration = pulse;
        fade->values = {static_cast<double>(startAlpha_), static_cast<double>(startAlpha_),
                        static_cast<double>(endAlpha_)};
        // Opacity holds startAlpha for the first fifth of the pulse, 0.3 s of 1.5, then moves to
        // endAlpha.
        fade->keyTimes = {0, 0.2, 1};
        fade->removedOnCompletion = false;
        group->animations = {scaleAnimation(0, 1, pulse), fade};
        pulseAnimationGroup_ = group;
        const std::weak_ptr<ca::Layer> weakLayer = pulseLayer_;
        // Added on a later main queue turn; a layer dropped by a rebuild meanwhile is skipped.
        ns::MainQueue::async([weakLayer, group] {
            if (auto layer = weakLayer.lock()) layer->addAnimation(group, kPulseKey);
        });
    }
    return pulseLayer_;
}

const ca::LayerRef& WyvoMovingObject::buildConfidenceLayer() {
    if (confidenceLayer_) return confidenceLayer_;
    const cg::Rect b = bounds();
    confidenceLayer_ = std::make_shared<ca::Layer>();
    shapeRound(*confidenceLayer_, confidenceRadius_, {b.midX(), b.midY()});
    confidenceLayer_->setBackgroundColor(ui::layerColor(confidenceColor_));
    confidenceLayer_->setOpacity(confidenceAlpha_);
    confidenceLayer_->setContentsScale(ui::Screen::main().scale());
    return confidenceLayer_;
}

const ca::ShapeLayerRef& WyvoMovingObject::buildWhiteDotLayer() {
    if (whiteDotLayer_) return whiteDotLayer_;
    const cg::Rect b = bounds();
    // The white disc is a tenth wider than the view: 22 gives 24.2, with a shadow radius of about
    // 18.6.
    const double side = b.size.width + b.size.width / 10;
    whiteDotLayer_ = std::make_shared<ca::ShapeLayer>();
    shapeRound(*whiteDotLayer_, side, {b.midX(), b.midY()});
    whiteDotLayer_->setBackgroundColor(ca::Color::make(1, 1, 1, 1));
    whiteDotLayer_->setContentsGravity("center");
    whiteDotLayer_->setContentsScale(ui::Screen::main().scale());
    whiteDotLayer_->setShadowColor(ca::Color::black());
    whiteDotLayer_->setShadowOffset({0, 2});
    whiteDotLayer_->setShadowRadius(side / 1.3);
    whiteDotLayer_->setShadowOpacity(0.3f);
    whiteDotLayer_->setAffineTransform(userLocationTransform_);
    return whiteDotLayer_;
}

const ca::LayerRef& WyvoMovingObject::buildDotLayer() {
    if (dotLayer_) return dotLayer_;
    const cg::Rect b = bounds();
    dotLayer_ = std::make_shared<ca::Layer>();
    // The coloured dot is 6 points narrower than the view, 16 for 22, leaving a white rim about
    // 4.1 points wide around it.
    shapeRound(*dotLayer_, b.size.width - 6, {b.midX(), b.midY()});
    dotLayer_->setBackgroundColor(ui::layerColor(color_));
    dotLayer_->setAllowsGroupOpacity(true);
    dotLayer_->setAffineTransform(userLocationTransform_);

    // The breathing is built off the main thread from copies of the settings it needs.
    const std::weak_ptr<ca::Layer> weakDot = dotLayer_;
    // Copies are captured because the block runs off the main thread while the marker's settings
    // may change.
    const double duration = pulseAnimationDuration_;
    const double delay = delayBetweenPulseCycles_;
    ns::GlobalQueue::shared().async([weakDot, duration, delay] {
        // An infinite delay means no breathing.
        if (delay == INFINITY) return;
        auto group = dotPulseGroup(duration);
        ns::MainQueue::async([weakDot, group] {
            // The animation is added back on the main queue, and only if the dot layer still
            // exists.
            if (auto dot = weakDot.lock()) dot->addAnimation(group, kPulseKey);
        });
    });
    return dotLayer_;
}

const ui::ImageViewRef& WyvoMovingObject::buildImageView() {
    if (imageView_) return imageView_;
    // Sized to the bounds at build time, showing the image whole within them, tinted with the
    // current colour.
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    imageView_->setContentMode(ui::ContentMode::scaleAspectFit);
    imageView_->setTintColor(color_);
    return imageView_;
}

// The user's marker -------------------------------------------------------------------------------------

namespace {

std::shared_ptr<WyvoUserLocation>& sharedUserLocation() {
    // The pointer is never deleted, so the shared marker is not destroyed when the program exits.
    static std::shared_ptr<WyvoUserLocation>* instance = new std::shared_ptr<WyvoUserLocation>();
    return *instance;
}

}  // namespace

const std::shared_ptr<WyvoUserLocation>& WyvoUserLocation::sharedInstance() {
    auto& instance = sharedUserLocation();
    // Made on first use; later calls return the same marker until resetForTesting.
    if (!instance) instance = std::make_shared<WyvoUserLocation>();
    return instance;
}

void WyvoUserLocation::resetForTesting() {
    auto& instance = sharedUserLocation();
    // Taken off screen and dropped, so the next sharedInstance call makes a new marker.
    if (instance) instance->removeFromSuperview();
    instance.reset();
}

WyvoUserLocation::WyvoUserLocation() {
    setAnchorPoint({0.5, 0.5});
    setBounds(cg::Rect::make(0, 0, 22, 22));
    tracking_ = false;
}

void WyvoUserLocation::setPosition(cg::Point position) {
    WyvoMovingObject::setPosition(position);
    // Sets both the base's position and the view's centre to the same point.
    setCenter(position);
}

void WyvoUserLocation::autoRerouteWayfindingPathWithThreshold(float threshold) {
    shouldAutoRerouteWayfindingPath_ = true;
    // A threshold of zero or less becomes 100.
    autoRerouteWayfindingPathThreshold_ = threshold > 0 ? threshold : 100;
}

}  // namespace wyvo
