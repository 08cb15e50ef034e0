/*
 * Builds one destination pin: make() creates the shared node and build() names it, gives it the AR
 * category bit mask and then its geometry. With a usable picture the pin is a 0.3 m wide card
 * turning about y to face the camera, with a white plate above it holding the name text. The text
 * is scaled by kTextScale and centred on the plate's front. Without the picture build() stops
 * after a green 0.3 m cube, so that pin has no constraint, plate or text.
 */
#include "ar/presentation/ARContentNode.hpp"

#include <algorithm>

#include "ar/common/CategoryBitMaskTypes.hpp"
#include "ar/common/FrameworkBundle.hpp"
#include "platform/scene/SCNConstraint.hpp"
#include "platform/scene/SCNText.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ImageNamed.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace wyvo {

std::shared_ptr<ARContentNode> ARContentNode::make(IndoorMapId id, const std::string& name) {
    auto node = std::make_shared<ARContentNode>(id);
    node->build(name);
    return node;
}

void ARContentNode::build(const std::string& name) {
    setName(name);
    setCategoryBitMask(static_cast<std::uint64_t>(rawValue(CategoryBitMaskTypes::arNodes)));

    const ui::ImageRef picture = ui::imageNamed(Resources::iconDestinationNode, FrameworkBundle::resourceDirectory());
    // A missing picture or one of zero width takes the cube path; this also keeps the division by
    // the width below from seeing zero.
    if (!picture || picture->width() <= 0) {
        auto cube = scn::SCNBox::box(0.3, 0.3, 0.3, 0);
        cube->firstMaterial()->diffuse.contents = ui::Color::greenColor();
        setGeometry(cube);
        return;
    }
    const cg::Size pictureSize = ui::imageSize(*picture);
    // The card keeps the picture's proportions at 0.3 m wide: a 200 by 100 picture gives a ratio
    // of 0.5 and a 0.3 by 0.15 plane.
    const double ratio = pictureSize.height / pictureSize.width;

    auto billboard = scn::SCNBillboardConstraint::billboardConstraint();
    billboard->freeAxes = scn::SCNBillboardAxisY;
    setConstraints({billboard});

    auto plane = scn::SCNPlane::plane(0.3, 0.3 * ratio);
    plane->firstMaterial()->diffuse.contents = picture;
    setGeometry(plane);

    // The plate is sized from the name's 12-point measurement.
    const ui::Font font = ui::Font::systemFontOfSize(12);
    const cg::Size measured = ui::TextMeasurer::defaultMeasurer()->sizeOfText(name, font.fontName(), font.pointSize());
    // A name measuring 100 points wide gives a plate 100 × 0.002 + 0.02 = 0.22 wide; one of 20
    // points would give 0.06 and is raised to the 0.1 floor.
    auto plate = scn::SCNBox::box(std::max(0.1, measured.width * kTextScale + 0.02), measured.height * 0.005, 0.01, 0.5);
    plate->firstMaterial()->diffuse.contents = ui::Color::white();

    auto text = scn::SCNText::text(name, 0);
    text->firstMaterial()->diffuse.contents = ui::Color::fromHSBA(0.575, 0.98, 0.98, 1);

    auto textNode = scn::SCNNode::nodeWithGeometry(text);
    // The same factor is used to size the plate, so the scaled text fits the plate's width with
    // 0.01 to spare on each side.
    const auto scale = static_cast<float>(kTextScale);
    textNode->setScale({scale, scale, scale});
    text->firstMaterial()->isDoubleSided = true;
    textNode->setRenderingOrder(-100);

    auto plateNode = scn::SCNNode::nodeWithGeometry(plate);
    // The plate hangs kPlateRise (0.25) above the pin's centre, just over the top of a card about
    // 0.3 tall.
    plateNode->setPosition({0, static_cast<float>(kPlateRise), 0});

    plateNode->addChildNode(textNode);
    addChildNode(plateNode);

    text->alignmentMode = "center";
    // The text's own box, before its scale: left by half its scaled width, down by its whole scaled height
    // (the vertical factor is twice the scale), and 0.01 in front of the plate's centre.
    const scn::SCNBoundingBox box = textNode->boundingBox();
    textNode->setPosition({static_cast<float>(-(box.max.x - box.min.x) / 2 * kTextScale),
                           static_cast<float>(-(box.max.y - box.min.y) / 2 * 0.004), 0.01f});
}

}  // namespace wyvo
