#pragma once
// Layout constraints and the small solver that turns them into frames.
//
// A constraint says: first item's attribute = second item's attribute × multiplier + constant, or, for a
// width or height without a second item, = constant. The first item is the view the constraint places;
// the second is only read. Activated constraints are held by their first item.
//
// Solving happens in layoutIfNeeded: at every layout pass of a view, each subview that does not translate
// its autoresizing mask into constraints gets its frame from its constraints, one axis at a time. An axis
// needs two constraints (for example leading and width, or top and bottom); one position constraint and
// the view's intrinsic size in that axis also do. More constraints are fine when they agree. Second items
// are read in the superview's coordinates, from anywhere (siblings, the superview, other hierarchies);
// siblings placed by constraints are placed first. A conflicting axis, an axis with too few constraints and
// views whose constraints depend on each other log one line and keep their frame. A size that comes out
// negative is set as 0. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/LayoutAnchor.hpp"

namespace ui {

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
  public:
    LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, double multiplier, double constant);

    std::shared_ptr<View> firstItem() const { return first_.view(); }
    LayoutAttribute firstAttribute() const { return first_.attribute(); }
    // Null for a constant width or height.
    std::shared_ptr<View> secondItem() const { return second_ ? second_->view() : nullptr; }
    std::optional<LayoutAttribute> secondAttribute() const {
        return second_ ? std::optional(second_->attribute()) : std::nullopt;
    }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    // Changing the constant of an active constraint asks the first item's superview for layout.
    void setConstant(double constant);

    bool isActive() const { return active_; }
    // Activating a constraint whose first item is gone does nothing.
    void setActive(bool active);
    static void activateConstraints(const std::vector<LayoutConstraintRef>& constraints);
    static void deactivateConstraints(const std::vector<LayoutConstraintRef>& constraints);

  private:
    LayoutAnchor first_;
    std::optional<LayoutAnchor> second_;
    double multiplier_;
    double constant_;
    bool active_ = false;
};

class LayoutEngine {
  public:
    // Sets the frames of the view's subviews that are placed by constraints (see above).
    static void placeSubviews(View& view);
    // The smallest size the view's constraints give it around its content (see
    // View::systemLayoutSizeFitting).
    static cg::Size fittingSize(const View& view);
};

}  // namespace ui
