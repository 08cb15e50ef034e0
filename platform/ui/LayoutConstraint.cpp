/*
 * Builds constraints from anchors, keeps each active constraint in its first item's view, and
 * solves the constraints when a view places its subviews. Activating a constraint adds it to the
 * first item's list and marks that view and its superview for layout. placeSubviews splits each
 * participating subview into a horizontal and a vertical task. It orders them so a task that reads
 * a sibling's axis waits until that axis is placed, then solves each task as two linear equations
 * in the axis's origin and length. fittingSize works the other way, building a view's size from
 * subviews pinned to both its edges.
 */
#include "platform/ui/LayoutConstraint.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/Log.hpp"
#include "platform/ui/View.hpp"

namespace ui {

// Anchors ------------------------------------------------------------------------------------------

LayoutConstraintRef LayoutXAxisAnchor::constraintEqualToAnchor(const LayoutXAxisAnchor& other,
                                                               double constant) const {
    // Axis constraints always use multiplier 1. A new constraint stays inactive until setActive is
    // called.
    return std::make_shared<LayoutConstraint>(*this, other, 1.0, constant);
}

LayoutConstraintRef LayoutYAxisAnchor::constraintEqualToAnchor(const LayoutYAxisAnchor& other,
                                                               double constant) const {
    return std::make_shared<LayoutConstraint>(*this, other, 1.0, constant);
}

LayoutConstraintRef LayoutDimension::constraintEqualToConstant(double constant) const {
    // Without a second anchor the constraint reads size = constant.
    return std::make_shared<LayoutConstraint>(*this, std::nullopt, 1.0, constant);
}

LayoutConstraintRef LayoutDimension::constraintEqualToAnchor(const LayoutDimension& other, double multiplier,
                                                             double constant) const {
    return std::make_shared<LayoutConstraint>(*this, other, multiplier, constant);
}

// View's part ----------------------------------------------------------------------------------------

std::weak_ptr<View> View::anchorOwner() const {
    // This is empty when the view is not owned by a shared_ptr, because weak_from_this then has
    // nothing to lock.
    return std::const_pointer_cast<View>(weak_from_this().lock());
}

cg::Size View::systemLayoutSizeFitting() const {
    return LayoutEngine::fittingSize(*this);
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    translatesAutoresizingMask_ = translates;
    // The superview's placeSubviews reads this flag, so the superview is the one marked.
    if (auto parent = superview()) parent->setNeedsLayout();
}

std::shared_ptr<View> View::viewWithTag(int tag) const {
    // The search is depth-first: the view itself, then each subview's tree in order. The first
    // match wins.
    if (tag_ == tag) return std::const_pointer_cast<View>(weak_from_this().lock());
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

bool View::receivesTouches() const {
    for (const View* v = this; v;) {
        // Any view up to the root that is hidden, not interactive or nearly transparent (alpha
        // below 0.01) stops touches.
        if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return false;
        const auto up = v->superview();
        v = up.get();
    }
    return true;
}

// Constraints ----------------------------------------------------------------------------------------

LayoutConstraint::LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, double multiplier,
                                   double constant)
    : first_(std::move(first)), second_(std::move(second)), multiplier_(multiplier), constant_(constant) {}

void LayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    // An inactive constraint only stores the value. An active one marks its view and that view's
    // superview, whose layout solves it.
    if (!active_) return;
    if (auto view = firstItem()) {
        view->setNeedsLayout();
        if (auto parent = view->superview()) parent->setNeedsLayout();
    }
}

void LayoutConstraint::setActive(bool active) {
    const auto view = firstItem();
    // A constraint whose first view is gone can be neither activated nor deactivated. Asking for
    // the current state again is ignored, so the list never holds the same constraint twice.
    if (active == active_ || !view) return;
    auto& list = view->constraints_;
    if (active) {
        list.push_back(shared_from_this());
    } else {
        // Removal compares shared pointers, so only this constraint object is taken out.
        list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
    }
    active_ = active;
    view->setNeedsLayout();
    if (auto parent = view->superview()) parent->setNeedsLayout();
}

void LayoutConstraint::activateConstraints(const std::vector<LayoutConstraintRef>& constraints) {
    for (const auto& c : constraints)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivateConstraints(const std::vector<LayoutConstraintRef>& constraints) {
    for (const auto& c : constraints)
        if (c) c->setActive(false);
}

// Solver ----------------------------------------------------------------------------------------------

namespace {

enum class Axis { horizontal, vertical };

Axis axisOf(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::top:
        case LayoutAttribute::bottom:
        case LayoutAttribute::centerY:
        case LayoutAttribute::height:
            return Axis::vertical;
        // Leading, trailing, left, right, centerX and width are horizontal.
        default:
            return Axis::horizontal;
    }
}

const char* axisName(Axis axis) {
    return axis == Axis::horizontal ? "horizontal" : "vertical";
}

// An attribute as an equation in the axis's unknowns: value = minCoefficient × min + sizeCoefficient × size.
struct Row {
    double minCoefficient;
    double sizeCoefficient;
    // The attribute's value in the coordinates of the first item's superview.
    double value;
};

// Example: trailing = 110 becomes {1, 1, 110}, meaning min + size = 110. centerX = 60 becomes {1,
// 0.5, 60}. width = 40 becomes {0, 1, 40}.
Row rowFor(LayoutAttribute a, double value) {
    switch (a) {
        case LayoutAttribute::leading:
        case LayoutAttribute::left:
        case LayoutAttribute::top:
            return {1, 0, value};
        case LayoutAttribute::trailing:
        case LayoutAttribute::right:
        case LayoutAttribute::bottom:
            return {1, 1, value};
        case LayoutAttribute::centerX:
        case LayoutAttribute::centerY:
            return {1, 0.5, value};
        case LayoutAttribute::width:
        case LayoutAttribute::height:
            break;
    }
    return {0, 1, value};
}

double attributeOf(const cg::Rect& r, LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::leading:
        case LayoutAttribute::left:
            return r.minX();
        case LayoutAttribute::trailing:
        case LayoutAttribute::right:
            return r.maxX();
        case LayoutAttribute::centerX:
            return r.midX();
        case LayoutAttribute::width:
            return r.size.width;
        case LayoutAttribute::top:
            return r.minY();
        case LayoutAttribute::bottom:
            return r.maxY();
        case LayoutAttribute::centerY:
            return r.midY();
        case LayoutAttribute::height:
            break;
    }
    return r.size.height;
}

// The rectangle of `item` in the coordinates of `space` (the first item's superview).
cg::Rect rectIn(const View& item, const View& space) {
    // The superview's own rectangle is its bounds, since space is its own coordinate system.
    // Siblings are converted into it.
    if (&item == &space) return space.bounds();
    return item.convertRectToView(item.bounds(), &space);
}

struct Task {
    View* view;
    Axis axis;
    std::vector<LayoutConstraint*> constraints;
};

bool near(double a, double b) {
    // The tolerance is relative, with a floor of 1: for 1000 it is 0.001, and below 1 it is 1e-6.
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Solves one axis of one view; false when it is open or conflicting (after logging one line).
void solve(const Task& task, View& space) {
    std::vector<Row> rows;
    for (const LayoutConstraint* c : task.constraints) {
        // Such constraints are dropped instead of reading a view that no longer exists.
        if (c->secondAttribute() && !c->secondItem()) continue;  // its second item is gone
        double value = c->constant();
        if (const auto second = c->secondItem())
            value += c->multiplier() * attributeOf(rectIn(*second, space), *c->secondAttribute());
        rows.push_back(rowFor(c->firstAttribute(), value));
    }
    // The intrinsic size only fills in an axis the constraints leave open: two edges fix the size.
    const bool hasSize = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.minCoefficient == 0; });
    const bool fixedByEdges = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
        return std::any_of(rows.begin(), rows.end(), [&](const Row& o) {
            // Any pair with a non-zero determinant, such as leading and trailing, fixes both
            // unknowns.
            return r.minCoefficient * o.sizeCoefficient - o.minCoefficient * r.sizeCoefficient != 0;
        });
    });
    const cg::Size intrinsic = task.view->intrinsicContentSize();
    const double intrinsicLength = task.axis == Axis::horizontal ? intrinsic.width : intrinsic.height;
    // A negative intrinsic length means there is none. Example: a lone leading = 10 with intrinsic
    // width 50 adds width = 50, placing the view at 10 with width 50.
    if (!hasSize && !fixedByEdges && intrinsicLength >= 0) rows.push_back({0, 1, intrinsicLength});

    // Two independent rows fix the axis; every further row must agree with them.
    std::size_t i = 0, j = 0;
    double det = 0;
    // The search finds the first pair of independent rows, in row order.
    for (i = 0; i < rows.size() && det == 0; ++i)
        for (j = i + 1; j < rows.size(); ++j) {
            det = rows[i].minCoefficient * rows[j].sizeCoefficient - rows[j].minCoefficient * rows[i].sizeCoefficient;
            if (det != 0) break;
        }
    // No rows, a single row, or rows whose coefficients are all proportional leave det at 0.
    if (det == 0) {
        // Rows that all say the same thing leave the axis open; rows that disagree conflict.
        bool conflicting = false;
        // Only rows with identical coefficients and different values count as conflicting, such as
        // width = 10 and width = 20.
        for (std::size_t a = 0; a < rows.size(); ++a)
            for (std::size_t b = a + 1; b < rows.size(); ++b)
                if (rows[a].minCoefficient == rows[b].minCoefficient &&
                    rows[a].sizeCoefficient == rows[b].sizeCoefficient && !near(rows[a].value, rows[b].value))
                    conflicting = true;
        ns::log(std::string("Layout: ") + (conflicting ? "conflicting" : "too few") + " constraints for the " +
                axisName(task.axis) + " axis of a view; its frame is kept");
        return;
    }
    // The outer loop's ++i runs once more before its condition sees det != 0, so i is stepped back
    // to the pair's first row.
    --i;
    const Row& a = rows[i];
    const Row& b = rows[j];
    // This is Cramer's rule. Example: leading = 10 as {1, 0, 10} and trailing = 110 as {1, 1, 110}
    // give det 1, min 10 and size 100.
    const double min = (a.value * b.sizeCoefficient - b.value * a.sizeCoefficient) / det;
    const double size = (a.minCoefficient * b.value - b.minCoefficient * a.value) / det;
    // Every row, including the chosen pair, must hold within near(). One that does not leaves the
    // frame unchanged.
    for (const Row& r : rows)
        if (!near(r.minCoefficient * min + r.sizeCoefficient * size, r.value)) {
            ns::log(std::string("Layout: conflicting constraints for the ") + axisName(task.axis) +
                    " axis of a view; its frame is kept");
            return;
        }
    // An infinite solution can pass the near() check, because its tolerance grows with the values,
    // so it is caught here.
    if (!std::isfinite(min) || !std::isfinite(size)) {
        ns::log(std::string("Layout: constraints for the ") + axisName(task.axis) +
                " axis of a view give no finite frame; its frame is kept");
        return;
    }
    // Only the solved axis is written. The other axis comes from the current frame.
    cg::Rect frame = task.view->frame();
    if (task.axis == Axis::horizontal) {
        frame.origin.x = min;
        // A negative length, such as a trailing edge placed left of the leading edge, becomes 0
        // while the origin stays at min.
        frame.size.width = std::max(0.0, size);
    } else {
        frame.origin.y = min;
        frame.size.height = std::max(0.0, size);
    }
    task.view->setFrame(frame);
}

}  // namespace

// Fitting ---------------------------------------------------------------------------------------------

namespace {

// The constant of the view's own width or height constraint, if it has one.
std::optional<double> ownLength(const View& view, Axis axis) {
    // The first active constant width or height constraint on the axis counts. A width-to-width
    // anchor constraint has a second attribute and is skipped.
    for (const auto& c : view.constraints())
        if (!c->secondAttribute() && axisOf(c->firstAttribute()) == axis &&
            (c->firstAttribute() == LayoutAttribute::width || c->firstAttribute() == LayoutAttribute::height))
            return c->constant();
    return std::nullopt;
}

bool isLeadingEdge(LayoutAttribute a) {
    return a == LayoutAttribute::leading || a == LayoutAttribute::left || a == LayoutAttribute::top;
}
bool isTrailingEdge(LayoutAttribute a) {
    return a == LayoutAttribute::trailing || a == LayoutAttribute::right || a == LayoutAttribute::bottom;
}

double length(cg::Size size, Axis axis) {
    return axis == Axis::horizontal ? size.width : size.height;
}

double fittingLength(const View& view, Axis axis, int depth);

// The length a subview wants in an axis: its own constant, its intrinsic length, or its fitting length.
double naturalLength(const View& view, Axis axis, int depth) {
    // The order is an explicit constant, then a non-negative intrinsic length, then what the
    // view's own subviews need.
    if (const auto own = ownLength(view, axis)) return *own;
    const double intrinsic = length(view.intrinsicContentSize(), axis);
    if (intrinsic >= 0) return intrinsic;
    return fittingLength(view, axis, depth + 1);
}

double fittingLength(const View& view, Axis axis, int depth) {
    if (const auto own = ownLength(view, axis)) return *own;
    // Deeper than any real hierarchy: a cycle of views cannot be built, but the walk stays bounded.
    constexpr int kMaxDepth = 64;
    std::optional<double> fitted;
    if (depth < kMaxDepth) {
        for (const auto& sub : view.subviews()) {
            if (sub->translatesAutoresizingMaskIntoConstraints()) continue;
            std::optional<double> before, after;  // the insets from the view's two edges
            for (const auto& c : sub->constraints()) {
                // Only multiplier-1 constraints from this subview to the view itself, on this
                // axis, give insets.
                if (axisOf(c->firstAttribute()) != axis || c->secondItem().get() != &view ||
                    c->multiplier() != 1)
                    continue;
                const LayoutAttribute first = c->firstAttribute(), second = *c->secondAttribute();
                if (isLeadingEdge(first) && isLeadingEdge(second)) before = c->constant();
                // Leading-type edges pair only with leading-type edges, and trailing-type with
                // trailing-type. A later constraint for the same edge replaces an earlier one.
                if (isTrailingEdge(first) && isTrailingEdge(second)) after = c->constant();
            }
            if (!before || !after) continue;
            // Example: leading = view.leading + 16 and trailing = view.trailing - 16 around a
            // subview 100 wide need 16 + 100 - (-16) = 132.
            const double needed = *before + naturalLength(*sub, axis, depth) - *after;
            // The largest requirement over all pinned subviews wins.
            fitted = std::max(fitted.value_or(0.0), needed);
        }
    }
    // Without a pinned subview the intrinsic length is used, and failing that the current bounds.
    if (fitted) return std::max(0.0, *fitted);
    const double intrinsic = length(view.intrinsicContentSize(), axis);
    if (intrinsic >= 0) return intrinsic;
    return length(view.bounds().size, axis);
}

}  // namespace

cg::Size LayoutEngine::fittingSize(const View& view) {
    // The two axes are fitted independently, each starting at depth 0.
    return {fittingLength(view, Axis::horizontal, 0), fittingLength(view, Axis::vertical, 0)};
}

void LayoutEngine::placeSubviews(View& view) {
    std::vector<Task> tasks;
    for (const auto& sub : view.subviews()) {
        if (sub->translatesAutoresizingMaskIntoConstraints()) continue;
        // Views that translate their autoresizing mask are left where they are.
        Task x{sub.get(), Axis::horizontal, {}}, y{sub.get(), Axis::vertical, {}};
        for (const auto& c : sub->constraints_)
            (axisOf(c->firstAttribute()) == Axis::horizontal ? x : y).constraints.push_back(c.get());
        tasks.push_back(std::move(x));
        tasks.push_back(std::move(y));
    }
    // A task waits while a constraint reads a sibling's axis that is still to be placed.
    std::vector<bool> done(tasks.size(), false);
    // This is true while another unsolved task covers that axis of v. The superview has no task,
    // so reading it never makes a task wait.
    auto pending = [&](const View* v, Axis axis, const Task& self) {
        for (std::size_t k = 0; k < tasks.size(); ++k)
            if (!done[k] && tasks[k].view == v && tasks[k].axis == axis && &tasks[k] != &self) return true;
        return false;
    };
    // Passes repeat until one solves nothing. A task whose solve logged a failure still counts as
    // done, so the tasks that depend on it read its kept frame.
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t k = 0; k < tasks.size(); ++k) {
            if (done[k]) continue;
            bool waits = false;
            for (const LayoutConstraint* c : tasks[k].constraints)
                if (const auto second = c->secondItem(); second && second.get() != tasks[k].view)
                    waits = waits || pending(second.get(), axisOf(*c->secondAttribute()), tasks[k]);
            if (waits) continue;
            solve(tasks[k], view);
            done[k] = true;
            progress = true;
        }
    }
    // Tasks still waiting here form a cycle, for example A's x read from B's x and B's x read from
    // A's. They keep their frames.
    for (std::size_t k = 0; k < tasks.size(); ++k)
        if (!done[k])
            ns::log(std::string("Layout: the constraints for the ") + axisName(tasks[k].axis) +
                    " axis of a view depend on each other; its frame is kept");
}

}  // namespace ui
