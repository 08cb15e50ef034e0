/*
 * Builds the route's SceneKit nodes. A helper makes the square, nearly flat arrow box; the user
 * arrow gets its own double-sided one, and the path parent receives one arrow node per route leg,
 * all sharing a single one-sided box.
 */
#include "ar/presentation/NavigationPathNodes.hpp"

#include "ar/common/SceneKitExtensions.hpp"

namespace wyvo {

namespace {

std::shared_ptr<scn::SCNBox> arrowBox(const ui::ImageRef& picture, bool doubleSided) {
    auto material = scn::SCNMaterial::material();
    // A null picture leaves the diffuse contents untouched.
    if (picture) material->diffuse.contents = picture;
    material->isDoubleSided = doubleSided;
    auto box = scn::SCNBox::box(NavigationPathNodes::kArrowSide, NavigationPathNodes::kArrowThickness,
                                NavigationPathNodes::kArrowSide, 0);
    box->materials = {material};
    return box;
}

}  // namespace

std::shared_ptr<scn::SCNNode> NavigationPathNodes::makeUserArrow(const ui::ImageRef& userMarker) {
    auto node = scn::SCNNode::nodeWithGeometry(arrowBox(userMarker, true));
    node->setHidden(false);
    node->setName("userArrowNode");
    return node;
}

void NavigationPathNodes::addArrows(scn::SCNNode& parent, const std::vector<scn::SCNVector3>& points,
                                    const ui::ImageRef& navPath) {
    if (points.size() < 2) return;
    const auto box = arrowBox(navPath, false);
    // Example: three points give two arrows, one at p0 facing p1 and one at p1 facing p2.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto arrow = scn::SCNNode::nodeWithGeometry(box);
        parent.addChildNode(arrow);
        // The position is set before lookAt, which turns the node from where it stands.
        arrow->setPosition(points[i]);
        lookAt(*arrow, points[i + 1]);
    }
}

NavigationPathNodes NavigationPathNodes::make(const std::vector<scn::SCNVector3>& points,
                                              const ui::ImageRef& userMarker, const ui::ImageRef& navPath) {
    NavigationPathNodes nodes{scn::SCNNode::node(), makeUserArrow(userMarker)};
    addArrows(*nodes.path, points, navPath);
    return nodes;
}

}  // namespace wyvo
