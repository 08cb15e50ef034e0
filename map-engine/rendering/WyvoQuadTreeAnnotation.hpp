#pragma once
// One label cluster: the mean position of the label centres gathered in one grid cell and how many there
// were. Two clusters are the same cluster when their positions written with five decimals agree,
// whatever their counts.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoQuadTreeAnnotation {
  public:
    WyvoQuadTreeAnnotation() = default;
    WyvoQuadTreeAnnotation(cg::Point coordinate, int count) : coordinate_(coordinate), count_(count) {}

    // Map pixels.
    cg::Point coordinate() const { return coordinate_; }
    void setCoordinate(cg::Point coordinate) { coordinate_ = coordinate; }
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    // Not filled by clustering.
    int labelId() const { return labelId_; }
    void setLabelId(int labelId) { labelId_ = labelId; }

    // "%.5F%.5F" of x and y: what identifies the cluster.
    std::string identityText() const;
    std::size_t hash() const;
    bool isEqual(const WyvoQuadTreeAnnotation& other) const { return identityText() == other.identityText(); }

  private:
    cg::Point coordinate_;
    int count_ = 0;
    int labelId_ = 0;
};

using WyvoQuadTreeAnnotationRef = std::shared_ptr<WyvoQuadTreeAnnotation>;

}  // namespace wyvo
