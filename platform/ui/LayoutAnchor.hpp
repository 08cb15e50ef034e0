#pragma once
// Anchors: the edges, centres and dimensions of a view from which layout constraints are made. An anchor
// refers to its view weakly. Constraints made here are inactive until activated (LayoutConstraint.hpp).
#include <memory>

namespace ui {

class View;
class LayoutConstraint;
using LayoutConstraintRef = std::shared_ptr<LayoutConstraint>;

// Leading and trailing are left and right (texts run left to right).
enum class LayoutAttribute { leading, trailing, left, right, top, bottom, centerX, centerY, width, height };

class LayoutAnchor {
  public:
    LayoutAnchor(std::weak_ptr<View> view, LayoutAttribute attribute)
        : view_(std::move(view)), attribute_(attribute) {}
    std::shared_ptr<View> view() const { return view_.lock(); }
    LayoutAttribute attribute() const { return attribute_; }

  protected:
    std::weak_ptr<View> view_;
    LayoutAttribute attribute_;
};

// first = other + constant, in the horizontal axis.
class LayoutXAxisAnchor : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintRef constraintEqualToAnchor(const LayoutXAxisAnchor& other, double constant = 0) const;
};

// first = other + constant, in the vertical axis.
class LayoutYAxisAnchor : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintRef constraintEqualToAnchor(const LayoutYAxisAnchor& other, double constant = 0) const;
};

// A width or a height: equal to a constant, or to another dimension times a multiplier plus a constant.
class LayoutDimension : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintRef constraintEqualToConstant(double constant) const;
    LayoutConstraintRef constraintEqualToAnchor(const LayoutDimension& other, double multiplier = 1,
                                                double constant = 0) const;
};

}  // namespace ui
