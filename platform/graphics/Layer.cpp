/*
 * Layer keeps a tree of layers, with each layer's sublayers held by shared pointers and a raw
 * back-pointer to its superlayer. Its geometry (frame) is computed from position, anchor point,
 * bounds size and transform. Less common state lives behind rare_, and the code checks that
 * pointer before reading it. Animations are kept in a keyed list: on add, a timer on the main run
 * loop reports completion when the active duration has run out. Removing an animation that has not
 * finished reports completion with false later, through the run loop. Each animation reports
 * completion at most once.
 */
#include "platform/graphics/Layer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.hpp"

namespace ca {

// Clears each sublayer's back-pointer so that sublayers still held elsewhere do not point at a
// destroyed layer.
Layer::~Layer() {
    // The sublayers outlive us only when someone else holds them; they lose their superlayer.
    if (placed_)
        for (auto& sub : placed_->sublayers) sub->superlayer_ = nullptr;
}

void Layer::setName(std::string name) {
    if (name.empty()) {
        name_.reset();
        return;
    }
    if (name_ && *name_ == name) return;
    // An empty name was handled above, so text.front() and text.back() below always have a
    // character to read.
    name_ = sharedRecentValue(
        std::move(name),
        // Names are short and few: their length and end letters tell most of them apart.
        [](const std::string& text) {
            // For "ab": size 2, 'a' (0x61) << 16 and 'b' (0x62) << 24 combine to 0x62610002.
            return text.size() ^ (static_cast<std::size_t>(static_cast<unsigned char>(text.front())) << 16) ^
                   (static_cast<std::size_t>(static_cast<unsigned char>(text.back())) << 24);
        },
        [](const std::string& a, const std::string& b) { return a == b; });
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, sublayers().size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    // Refuses null, the layer itself and any ancestor of this layer, since inserting one of those
    // would make a cycle in the tree.
    if (!layer || layer.get() == this) return;
    for (auto up = superlayer(); up; up = up->superlayer())
        if (up == layer) return;
    // Detaching first lets a layer move between parents or within this one. The clamp below then
    // uses the list without it, so an index past the end appends.
    layer->removeFromSuperlayer();
    auto& sublayers_ = placed().sublayers;
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer();
    // The back-pointer is cleared before the erase, because the erase may drop the last reference
    // to this layer.
    superlayer_ = nullptr;
    if (!parent || !parent->placed_) return;
    auto& list = parent->placed_->sublayers;
    const auto it = std::find_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; });
    if (it != list.end()) list.erase(it);  // may release this layer: nothing is touched afterwards
}

const std::string& Layer::noName() {
    static const std::string none;
    return none;
}

const std::vector<std::shared_ptr<Layer>>& Layer::noSublayers() {
    static const std::vector<std::shared_ptr<Layer>> none;
    return none;
}

const cg::Rect& Layer::noBounds() {
    static const cg::Rect none;
    return none;
}

const Layer::Rare& Layer::defaults() {
    static const Rare none;
    return none;
}

const Transform3D& Layer::identityTransform() {
    static const Transform3D identity;
    return identity;
}

const std::optional<Color>& Layer::noColor() {
    static const std::optional<Color> none;
    return none;
}

// Without a transform, the frame is the bounds placed so that the anchor point sits at position:
// size 100x50, anchor (0.5,0.5) and position (200,100) give (150,75,100,50).
cg::Rect Layer::frame() const {
    const Transform3D& transform_ = transform();
    const cg::Point anchorPoint_ = anchorPoint();
    const cg::Size size = bounds().size;
    const Float left = -anchorPoint_.x * size.width, top = -anchorPoint_.y * size.height;
    if (transform_.isIdentity())
        return cg::Rect::make(position().x + left, position().y + top, size.width, size.height)
            .standardized();
    // With a transform, the corners relative to the anchor point are mapped and their bounding box
    // is offset by position.
    const cg::Point corners[4] = {{left, top},
                                  {left + size.width, top},
                                  {left + size.width, top + size.height},
                                  {left, top + size.height}};
    Float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const cg::Point p = transform_.apply(corners[i]);
        if (i == 0) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
        } else {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    const cg::Point position_ = position();
    return cg::Rect::make(position_.x + x0, position_.y + y0, x1 - x0, y1 - y0);
}

// This is the inverse of the untransformed frame: the position is taken back from the anchor
// point, the bounds size is replaced, and the bounds origin is kept. A null frame is ignored.
void Layer::setFrame(const cg::Rect& frame) {
    if (frame.isNull()) return;
    const cg::Rect f = frame.standardized();
    const cg::Point anchorPoint_ = anchorPoint();
    Placed& p = placed();
    p.bounds.size = f.size;
    p.position = {f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height};
}

void Layer::setValue(const std::string& key, std::any value) {
    // Removing a value from a layer without rare_ returns before rare() is reached.
    if (!rare_ && !value.has_value()) return;
    auto& values_ = rare().values;
    const auto it =
        std::find_if(values_.begin(), values_.end(), [&](const auto& kv) { return kv.first == key; });
    // An empty std::any removes the key. A known key is replaced in place, so each key appears
    // once, and a new key is appended.
    if (!value.has_value()) {
        if (it != values_.end()) values_.erase(it);
    } else if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace_back(key, std::move(value));
    }
}

const std::any* Layer::valueForKey(const std::string& key) const {
    if (!rare_) return nullptr;
    const auto& values_ = rare_->values;
    const auto it =
        std::find_if(values_.begin(), values_.end(), [&](const auto& kv) { return kv.first == key; });
    return it == values_.end() ? nullptr : &it->second;
}

// Only the completion callback is captured, so it runs even if the animation is gone by then. It
// runs from the main run loop, never within the caller.
void Layer::completeLater(const AnimationRef& animation, bool finished) {
    if (!animation->completion) return;
    auto completion = animation->completion;
    ns::RunLoop::main().async([completion, finished] { completion(finished); });
}

void Layer::addAnimation(const AnimationRef& animation, const std::string& key) {
    if (!animation) return;
    // An animation already under this key is removed first, and its completion later receives
    // false.
    removeAnimationForKey(key);
    // The layer stores what copy() returns. That stored object, not the caller's, is what the
    // timer and animationDidFinish look up.
    AnimationRef stored = animation->copy();
    rare().animations.push_back({key, stored});
    const double active = stored->activeDuration();
    // An animation with an infinite active duration gets no timer and finishes only by removal.
    if (!std::isfinite(active)) return;
    // Weak references keep the timer from holding the layer or the animation alive. If either is
    // gone when it fires, nothing happens.
    std::weak_ptr<Layer> weakLayer = weak_from_this();
    std::weak_ptr<Animation> weakAnimation = stored;
    ns::RunLoop::main().after(active, [weakLayer, weakAnimation] {
        auto layer = weakLayer.lock();
        auto anim = weakAnimation.lock();
        if (layer && anim) layer->animationDidFinish(anim);
    });
}

void Layer::animationDidFinish(const AnimationRef& animation) {
    if (!rare_) return;
    auto& animations_ = rare_->animations;
    const auto it = std::find_if(animations_.begin(), animations_.end(),
                                 [&](const StoredAnimation& s) { return s.animation == animation; });
    if (it == animations_.end() || it->finished) return;  // removed or replaced meanwhile: already completed
    // The animation is erased or marked finished before its completion runs, so a later removal
    // does not report it a second time.
    if (animation->removedOnCompletion)
        animations_.erase(it);
    else
        it->finished = true;
    if (animation->completion) animation->completion(true);
}

AnimationRef Layer::animationForKey(const std::string& key) const {
    if (!rare_) return nullptr;
    const auto& animations_ = rare_->animations;
    for (const auto& s : animations_)
        if (s.key == key) return s.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    if (!rare_) return keys;
    const auto& animations_ = rare_->animations;
    keys.reserve(animations_.size());
    for (const auto& s : animations_) keys.push_back(s.key);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    if (!rare_) return;
    auto& animations_ = rare_->animations;
    const auto it = std::find_if(animations_.begin(), animations_.end(),
                                 [&](const StoredAnimation& s) { return s.key == key; });
    if (it == animations_.end()) return;
    // The entry is copied before the erase so that the animation outlives its removal from the
    // list. Only an unfinished one receives completion(false).
    const StoredAnimation removed = *it;
    animations_.erase(it);
    if (!removed.finished) completeLater(removed.animation, false);
}

void Layer::removeAllAnimations() {
    if (!rare_) return;
    auto& animations_ = rare_->animations;
    // The list is moved out and then cleared, because a moved-from vector's contents are
    // unspecified. The completions are queued, so they run after this returns.
    auto removed = std::move(animations_);
    animations_.clear();
    for (const auto& s : removed)
        if (!s.finished) completeLater(s.animation, false);
}

}  // namespace ca
