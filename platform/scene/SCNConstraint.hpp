#pragma once
// Constraints adjust a node's orientation when the scene is drawn; the model transform of the node
// is left as it was set.
#include <cstdint>
#include <memory>

namespace scn {

class SCNConstraint {
  public:
    virtual ~SCNConstraint() = default;
    bool isEnabled = true;
};

enum SCNBillboardAxis : std::uint8_t {
    SCNBillboardAxisX = 1 << 0,
    SCNBillboardAxisY = 1 << 1,
    SCNBillboardAxisZ = 1 << 2,
    SCNBillboardAxisAll = SCNBillboardAxisX | SCNBillboardAxisY | SCNBillboardAxisZ,
};

// Turns the node to face the point of view, about the free axes only.
class SCNBillboardConstraint : public SCNConstraint {
  public:
    static std::shared_ptr<SCNBillboardConstraint> billboardConstraint() {
        return std::make_shared<SCNBillboardConstraint>();
    }
    std::uint8_t freeAxes = SCNBillboardAxisAll;
};

}  // namespace scn
