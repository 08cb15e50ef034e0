#pragma once
// A view that lines up its arranged subviews along an axis with a spacing: each takes its intrinsic length
// along the axis (or an equal share with fillEqually) and fills the other axis (or keeps its intrinsic
// size, centred, with the center alignment). Its own intrinsic size is that of the row. Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/View.hpp"

namespace ui {

enum class StackAxis { horizontal, vertical };
enum class StackDistribution { fill, fillEqually };
enum class StackAlignment { fill, center };

class StackView : public View {
  public:
    StackView() = default;
    explicit StackView(const cg::Rect& frame) : View(frame) {}

    StackAxis axis() const { return axis_; }
    void setAxis(StackAxis axis);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    StackDistribution distribution() const { return distribution_; }
    void setDistribution(StackDistribution distribution);
    StackAlignment alignment() const { return alignment_; }
    void setAlignment(StackAlignment alignment);

    const std::vector<ViewRef>& arrangedSubviews() const { return arranged_; }
    // Adds the view as a subview and to the row (once).
    void addArrangedSubview(const ViewRef& view);
    void removeArrangedSubview(const ViewRef& view);

    cg::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

  private:
    StackAxis axis_ = StackAxis::horizontal;
    double spacing_ = 0;
    StackDistribution distribution_ = StackDistribution::fill;
    StackAlignment alignment_ = StackAlignment::fill;
    std::vector<ViewRef> arranged_;
};

}  // namespace ui
