#pragma once
// The picture of a cluster marker: a white square with a low pointed roof, outlined in black, with the
// cluster's count written on it. The view is a square whose side grows with the count (25 points for
// one label, 44 for a thousand and more); the roofed square is drawn in the middle half of it. Main
// thread only.
#include <cstdint>
#include <memory>

#include "map-engine/rendering/WyvoQuadTreeAnnotation.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class WyvoQuadTreeAnnotationView : public ui::View {
  public:
    // The marker of the cluster: clear background, its count label, a count of 1.
    static std::shared_ptr<WyvoQuadTreeAnnotationView> create(WyvoQuadTreeAnnotationRef annotation);

    // The count label: black 12-point system text, centred, one line, shrinking to fit, with a dark
    // shadow, added as a subview.
    void setupLabel();
    // Stores the count and resizes: side = 44 · ScaledValueForValue(count) rounded, the label a square of
    // side / 1.3 in the middle showing the count; marks the view for drawing.
    void setCount(std::uint64_t count);
    // The roofed square, worked in device pixels at the view's content scale s: with w, h the drawn size,
    // centre (w·s/2, h·s/2), half sizes (w·s/4, h·s/4) and the roof's tip 1.3 half heights above the
    // centre; filled white, stroked black two pixels wide.
    void drawRect(const cg::Rect& rect) override;

    const ui::LabelRef& countLabel() const { return countLabel_; }
    std::uint64_t count() const { return count_; }
    const WyvoQuadTreeAnnotationRef& annotation() const { return annotation_; }
    void setAnnotation(WyvoQuadTreeAnnotationRef annotation) { annotation_ = std::move(annotation); }

  protected:
    explicit WyvoQuadTreeAnnotationView(WyvoQuadTreeAnnotationRef annotation);

  private:
    ui::LabelRef countLabel_;
    std::uint64_t count_ = 0;
    WyvoQuadTreeAnnotationRef annotation_;
};

using WyvoQuadTreeAnnotationViewRef = std::shared_ptr<WyvoQuadTreeAnnotationView>;

}  // namespace wyvo
