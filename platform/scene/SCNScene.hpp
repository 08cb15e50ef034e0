#pragma once
// A scene: the root of a node tree.
#include <memory>

#include "platform/scene/SCNNode.hpp"

namespace scn {

class SCNScene {
  public:
    static std::shared_ptr<SCNScene> scene() { return std::make_shared<SCNScene>(); }
    const std::shared_ptr<SCNNode>& rootNode() const { return root_; }

  private:
    std::shared_ptr<SCNNode> root_ = SCNNode::node();
};

}  // namespace scn
