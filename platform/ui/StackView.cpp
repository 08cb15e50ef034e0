/*
 * Lays the arranged subviews out in a row or column. The setters only store a value and request
 * layout. The arranged list is kept apart from the subviews, and both sizing and layout skip
 * hidden views and count negative intrinsic lengths as 0.
 */
#include "platform/ui/StackView.hpp"

#include <algorithm>

namespace ui {

void StackView::setAxis(StackAxis axis) {
    axis_ = axis;
    setNeedsLayout();
}
void StackView::setSpacing(double spacing) {
    spacing_ = spacing;
    setNeedsLayout();
}
void StackView::setDistribution(StackDistribution distribution) {
    distribution_ = distribution;
    setNeedsLayout();
}
void StackView::setAlignment(StackAlignment alignment) {
    alignment_ = alignment;
    setNeedsLayout();
}

void StackView::addArrangedSubview(const ViewRef& view) {
    if (!view) return;
    // A view is added to the list only once, but addSubview runs every time.
    if (std::find(arranged_.begin(), arranged_.end(), view) == arranged_.end()) arranged_.push_back(view);
    addSubview(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const ViewRef& view) {
    // The view leaves only the row; it stays a subview and is simply no longer placed.
    arranged_.erase(std::remove(arranged_.begin(), arranged_.end(), view), arranged_.end());
    setNeedsLayout();
}

namespace {
double along(cg::Size s, StackAxis axis) {
    return axis == StackAxis::horizontal ? s.width : s.height;
}
double across(cg::Size s, StackAxis axis) {
    return axis == StackAxis::horizontal ? s.height : s.width;
}
// Negative intrinsic dimensions count as 0.
double known(double v) {
    return v < 0 ? 0 : v;
}
}  // namespace

cg::Size StackView::intrinsicContentSize() const {
    double length = 0, breadth = 0;
    int shown = 0;
    for (const auto& v : arranged_) {
        if (v->isHidden()) continue;
        const cg::Size s = v->intrinsicContentSize();
        length += known(along(s, axis_));
        breadth = std::max(breadth, known(across(s, axis_)));
        ++shown;
    }
    // Spacing goes only between shown views: three views 40, 60 and 20 wide with spacing 8 give
    // 120 + 16 = 136.
    if (shown > 1) length += spacing_ * (shown - 1);
    return axis_ == StackAxis::horizontal ? cg::Size{length, breadth} : cg::Size{breadth, length};
}

void StackView::layoutSubviews() {
    std::vector<ViewRef> shown;
    for (const auto& v : arranged_)
        if (!v->isHidden() && v->superview().get() == this) shown.push_back(v);
    if (shown.empty()) return;
    const cg::Size b = bounds().size;
    const double total = along(b, axis_), breadth = across(b, axis_);
    const double gaps = spacing_ * static_cast<double>(shown.size() - 1);
    // The fillEqually share: 300 along the axis with 3 views and spacing 10 gives (300 - 20) / 3,
    // about 93.3 each.
    const double equal = (total - gaps) / static_cast<double>(shown.size());
    double position = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const cg::Size s = shown[i]->intrinsicContentSize();
        double length = distribution_ == StackDistribution::fillEqually ? equal : known(along(s, axis_));
        // The last view takes what is left in a filled row.
        if (distribution_ == StackDistribution::fill && i + 1 == shown.size()) length = std::max(0.0, total - position);
        double thickness = breadth, offset = 0;
        if (alignment_ == StackAlignment::center) {
            // Centred views keep their intrinsic breadth, capped at the stack's breadth.
            thickness = std::min(breadth, known(across(s, axis_)));
            offset = (breadth - thickness) / 2;
        }
        shown[i]->setFrame(axis_ == StackAxis::horizontal ? cg::Rect::make(position, offset, length, thickness)
                                                          : cg::Rect::make(offset, position, thickness, length));
        position += length + spacing_;
    }
}

}  // namespace ui
