#pragma once
// The pin that marks one destination in the camera view: the destination picture as an upright card that
// turns about the vertical axis to face the camera, with a white name plate above it. Without the picture
// the pin is a green cube. All geometry is built once, by make(). Material contents are ui::Color values
// or pictures (ui::ImageRef). Main thread only.
#include <memory>
#include <string>

#include "ar/common/IndoorMapBase.hpp"
#include "platform/scene/SCNNode.hpp"

namespace wyvo {

class ARContentNode : public scn::SCNNode {
  public:
    // Use make(): the pin needs to be shared before it can hold its plate.
    explicit ARContentNode(IndoorMapId id) : id(id) {}
    static std::shared_ptr<ARContentNode> make(IndoorMapId id, const std::string& name);

    // The destination's id.
    IndoorMapId id;

    // The factor the name text is scaled by, and the plate's offset above the pin.
    static constexpr double kTextScale = 0.002;
    static constexpr double kPlateRise = 0.25;

  private:
    void build(const std::string& name);
};

}  // namespace wyvo
