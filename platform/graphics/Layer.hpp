#pragma once
// The layer tree in the platform's manner: a layer has bounds, a position in its superlayer, an anchor
// point that ties the two together, and a transform about the anchor point; its frame is derived from
// them. Layers are shared objects (std::shared_ptr); a layer holds its sublayers strongly and its
// superlayer weakly. Layers belong to the main thread.
#include <any>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Animation.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/SharedValue.hpp"
#include "platform/graphics/Transform3D.hpp"

namespace cg {
class Image;
}

namespace ca {

// An RGBA colour as layers hold it, components in [0, 1]. The UI colour converts to and from it.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static constexpr Color make(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static constexpr Color clear() { return {}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    bool operator==(const Color&) const = default;
};

class Layer : public std::enable_shared_from_this<Layer> {
  public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const std::string& name() const { return name_ ? *name_ : noName(); }
    void setName(std::string name);

    // Sublayers, back to front.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const {
        return placed_ ? placed_->sublayers : noSublayers();
    }
    // Null when the layer is in no superlayer, or in one that is not held by a std::shared_ptr.
    std::shared_ptr<Layer> superlayer() const {
        return superlayer_ ? superlayer_->weak_from_this().lock() : nullptr;
    }
    // Adds on top. A layer that has a superlayer leaves it first; adding null, the layer itself or one of
    // its ancestors does nothing.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    // Inserts at `index` (clamped to the count), with the same rules as addSublayer.
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();

    const cg::Rect& bounds() const { return placed_ ? placed_->bounds : noBounds(); }
    void setBounds(const cg::Rect& bounds) {
        // Kept apart only when it differs from the zero rectangle in any bit (a negative zero included).
        if (placed_ || !allZeroBits(bounds)) placed().bounds = bounds;
    }
    cg::Point position() const { return placed_ ? placed_->position : cg::Point{}; }
    void setPosition(cg::Point position) {
        if (placed_ || !allZeroBits(position)) placed().position = position;
    }
    // In unit coordinates of the bounds: (0, 0) top left, (1, 1) bottom right. Default (0.5, 0.5).
    cg::Point anchorPoint() const { return rare_ ? rare_->anchorPoint : kDefaultAnchorPoint; }
    void setAnchorPoint(cg::Point anchor) {
        if (rare_ || anchor != kDefaultAnchorPoint) rare().anchorPoint = anchor;
    }
    Float zPosition() const { return rare_ ? rare_->zPosition : 0; }
    void setZPosition(Float z) {
        if (rare_ || z != 0 || std::signbit(z)) rare().zPosition = z;
    }

    const Transform3D& transform() const { return rare_ ? rare_->transform : identityTransform(); }
    void setTransform(const Transform3D& t) {
        // Kept apart only when it differs from the identity in any bit (a negative zero included).
        if (rare_ || std::memcmp(&t, &identityTransform(), sizeof t) != 0) rare().transform = t;
    }
    // The 2-D part of the transform; setting it replaces the whole transform by its embedding.
    cg::AffineTransform affineTransform() const { return transform().affineTransform(); }
    void setAffineTransform(const cg::AffineTransform& t) {
        setTransform(Transform3D::makeAffineTransform(t));
    }

    // The bounding box, in the superlayer's coordinates, of the bounds moved so that the anchor point
    // sits at the position and transformed about it.
    cg::Rect frame() const;
    // Sets the bounds size and the position so that, with an identity transform, frame() gives the
    // rectangle back. The bounds origin and the transform stay. A null rectangle does nothing.
    void setFrame(const cg::Rect& frame);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { opacity_ = opacity; }
    const std::optional<Color>& backgroundColor() const { return rare_ ? rare_->backgroundColor : noColor(); }
    void setBackgroundColor(std::optional<Color> color) {
        if (rare_ || color) rare().backgroundColor = color;
    }

    // Rounds the corners of the background (and clips nothing else); 0 draws square corners.
    Float cornerRadius() const { return rare_ ? rare_->cornerRadius : 0; }
    void setCornerRadius(Float radius) { rare().cornerRadius = radius; }
    // A border drawn along the inside of the bounds, above the contents and the sublayers, following the
    // corner radius; drawn only with a positive width and a colour that is not clear. Black by default.
    Float borderWidth() const { return rare_ ? rare_->borderWidth : 0; }
    void setBorderWidth(Float width) {
        if (rare_ || width != 0) rare().borderWidth = width;
    }
    const Color& borderColor() const { return rare_ ? rare_->borderColor : defaults().borderColor; }
    void setBorderColor(const Color& color) { rare().borderColor = color; }
    // True: the contents and the sublayers are clipped to the bounds (rounded by the corner radius).
    bool masksToBounds() const { return rare_ ? rare_->masksToBounds : false; }
    void setMasksToBounds(bool masks) {
        if (rare_ || masks) rare().masksToBounds = masks;
    }
    // The shadow cast by the layer's background: drawn only when its opacity is above 0.
    const Color& shadowColor() const { return rare_ ? rare_->shadowColor : defaults().shadowColor; }
    void setShadowColor(const Color& color) { rare().shadowColor = color; }
    cg::Size shadowOffset() const { return rare_ ? rare_->shadowOffset : defaults().shadowOffset; }
    void setShadowOffset(cg::Size offset) { rare().shadowOffset = offset; }
    Float shadowRadius() const { return rare_ ? rare_->shadowRadius : defaults().shadowRadius; }
    void setShadowRadius(Float radius) { rare().shadowRadius = radius; }
    float shadowOpacity() const { return rare_ ? rare_->shadowOpacity : 0; }
    void setShadowOpacity(float opacity) { rare().shadowOpacity = opacity; }
    // A picture drawn over the background (null: none), placed by the contents gravity and scale.
    const std::shared_ptr<const cg::Image>& contents() const {
        return rare_ ? rare_->contents : defaults().contents;
    }
    void setContents(std::shared_ptr<const cg::Image> contents) {
        if (rare_ || contents) rare().contents = std::move(contents);
    }
    // Pixels per point of the layer's contents (1 by default).
    Float contentsScale() const { return rare_ ? rare_->contentsScale : 1; }
    void setContentsScale(Float scale) { rare().contentsScale = scale; }
    // Where contents smaller or larger than the bounds sit: "resize" (the default, stretched to fill),
    // "center", "resizeAspect", "resizeAspectFill", "top", "bottom", "left", "right" and the corners.
    const std::string& contentsGravity() const {
        return rare_ ? rare_->contentsGravity : defaults().contentsGravity;
    }
    void setContentsGravity(std::string gravity) { rare().contentsGravity = std::move(gravity); }
    // True: the layer and its sublayers are drawn together and then faded by the opacity as one picture;
    // false: each is faded on its own.
    bool allowsGroupOpacity() const { return rare_ ? rare_->allowsGroupOpacity : true; }
    void setAllowsGroupOpacity(bool allows) {
        if (rare_ || !allows) rare().allowsGroupOpacity = allows;
    }

    // Key-value storage for values the layer itself does not know. Setting an empty value removes the key.
    void setValue(const std::string& key, std::any value);
    const std::any* valueForKey(const std::string& key) const;
    template <class T>
    const T* valueForKey(const std::string& key) const {
        const std::any* v = valueForKey(key);
        return v ? std::any_cast<T>(v) : nullptr;
    }

    // Stores a copy of the animation under the key, replacing (and completing unfinished) one stored
    // under the same key; the new one goes last. Null does nothing.
    void addAnimation(const AnimationRef& animation, const std::string& key);
    AnimationRef animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;  // in the order the animations were added
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();

  private:
    struct StoredAnimation {
        std::string key;
        AnimationRef animation;
        bool finished = false;  // its completion already ran (kept because not removed on completion)
    };
    // What most layers never set, held apart until first set: a map holds tens of thousands of layers.
    static constexpr cg::Point kDefaultAnchorPoint{0.5, 0.5};
    struct Rare {
        cg::Point anchorPoint = kDefaultAnchorPoint;
        Float zPosition = 0;
        Transform3D transform;
        std::optional<Color> backgroundColor;
        Float cornerRadius = 0;
        Float borderWidth = 0;
        Color borderColor = Color::black();
        bool masksToBounds = false;
        Color shadowColor = Color::black();
        cg::Size shadowOffset{0, -3};
        Float shadowRadius = 3;
        float shadowOpacity = 0;
        std::shared_ptr<const cg::Image> contents;
        Float contentsScale = 1;
        std::string contentsGravity = "resize";
        bool allowsGroupOpacity = true;
        std::vector<std::pair<std::string, std::any>> values;
        std::vector<StoredAnimation> animations;
    };
    Rare& rare() {
        if (!rare_) rare_ = std::make_unique<Rare>();
        return *rare_;
    }
    static const Rare& defaults();  // every field at its default
    static const Transform3D& identityTransform();
    static const std::optional<Color>& noColor();

    static void completeLater(const AnimationRef& animation, bool finished);
    void animationDidFinish(const AnimationRef& animation);

    // Bounds, position and sublayers, held apart until one is set: the shapes of a map have none.
    struct Placed {
        cg::Rect bounds;
        cg::Point position;
        std::vector<std::shared_ptr<Layer>> sublayers;
    };
    Placed& placed() {
        if (!placed_) placed_ = std::make_unique<Placed>();
        return *placed_;
    }
    template <class T>
    static bool allZeroBits(const T& value) {
        static constexpr T zero{};
        return std::memcmp(&value, &zero, sizeof value) == 0;
    }
    static const std::string& noName();
    static const std::vector<std::shared_ptr<Layer>>& noSublayers();
    static const cg::Rect& noBounds();

    std::shared_ptr<const std::string> name_;  // null: no name; equal names set in a row share one text
    std::unique_ptr<Placed> placed_;           // null: zero bounds and position, no sublayers; kept once made
    // The superlayer, or null. It holds this layer strongly, and sets this to null when it lets it go or
    // is destroyed, so the pointer is valid while set.
    Layer* superlayer_ = nullptr;
    bool hidden_ = false;
    float opacity_ = 1;
    std::unique_ptr<Rare> rare_;  // null: the defaults, no values or animations
};

using LayerRef = std::shared_ptr<Layer>;

}  // namespace ca
