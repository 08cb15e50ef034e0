/*
 * Checks `WyvoItemView`'s default flags, and that `originalTransform` is captured from the current
 * transform only when the view is added to or removed from a superview, never when the transform
 * is merely set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "map-engine/rendering/WyvoItemView.hpp"

namespace wyvo {
namespace {

TEST(WyvoItemView, records_its_transform_when_it_moves_in_or_out_of_a_superview) {
    auto item = std::make_shared<WyvoItemView>();
    EXPECT_FALSE(item->rotateWithMap);
    EXPECT_FALSE(item->scaleWithMap);
    EXPECT_FALSE(item->headsUp);
    EXPECT_FALSE(item->scale);
    // Zero, not the identity, until the first move: its angle reads as atan2(0, 0) = 0.
    EXPECT_EQ(item->originalTransform, cg::AffineTransform::make(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(std::atan2(item->originalTransform.b, item->originalTransform.a), 0);

    auto map = std::make_shared<ui::View>();
    const auto turned = cg::AffineTransform::makeRotation(1);
    item->setTransform(turned);
    map->addSubview(item);
    EXPECT_EQ(item->originalTransform, turned);

    item->setTransform(cg::AffineTransform::makeScale(2, 2));
    EXPECT_EQ(item->originalTransform, turned);  // only moves record it
    item->removeFromSuperview();
    // Removing the view records the transform held at that moment, which is the 2× scale set after
    // it was added.
    EXPECT_EQ(item->originalTransform, cg::AffineTransform::makeScale(2, 2));
}

}  // namespace
}  // namespace wyvo
