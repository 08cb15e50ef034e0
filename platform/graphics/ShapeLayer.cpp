#include "platform/graphics/ShapeLayer.hpp"

// ShapeLayer is a plain holder of drawing attributes; its accessors live in the header.

namespace ca {

const std::vector<Float>& ShapeLayer::noDashes() {
    static const std::vector<Float> none;
    return none;
}

}  // namespace ca
