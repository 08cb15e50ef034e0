// Layers hold what most of them never set (bounds, position, sublayers) apart, and shape layers share
// the paint (colours and line settings) of layers that draw alike. Every field reads back exactly what
// was set, in every bit, and setting a field on one layer never reaches another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ShapeLayer.hpp"

namespace {

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const std::optional<ca::Color>& a, const std::optional<ca::Color>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (sameBits(a->red, b->red) && sameBits(a->green, b->green) && sameBits(a->blue, b->blue) &&
                   sameBits(a->alpha, b->alpha)));
}

bool sameBits(const cg::Rect& a, const cg::Rect& b) {
    return sameBits(a.origin.x, b.origin.x) && sameBits(a.origin.y, b.origin.y) &&
           sameBits(a.size.width, b.size.width) && sameBits(a.size.height, b.size.height);
}

// One field of a shape layer: sets it to the case's value (or back to the default), and tells whether
// a layer holds the value or the default, in every bit.
struct Field {
    const char* name;
    std::function<void(ca::ShapeLayer&, bool set)> write;
    std::function<bool(const ca::ShapeLayer&, bool set)> holds;
};

std::vector<Field> fields() {
    const ca::Color blue = ca::Color::make(0.1, 0.2, 0.9, 0.5);
    const ca::Color negativeZero = ca::Color::make(-0.0, 0, 0, 1);  // not the black of the default
    const cg::Rect box = cg::Rect::make(-0.0, 2, 30, 40);
    return {
        {"fillColor",
         [=](ca::ShapeLayer& l, bool set) {
             l.setFillColor(set ? std::optional(negativeZero) : ca::Color::black());
         },
         [=](const ca::ShapeLayer& l, bool set) {
             return sameBits(l.fillColor(), set ? negativeZero : ca::Color::black());
         }},
        {"strokeColor",
         [=](ca::ShapeLayer& l, bool set) { l.setStrokeColor(set ? std::optional(blue) : std::nullopt); },
         [=](const ca::ShapeLayer& l, bool set) {
             return sameBits(l.strokeColor(), set ? std::optional(blue) : std::nullopt);
         }},
        {"lineWidth", [](ca::ShapeLayer& l, bool set) { l.setLineWidth(set ? 0.37 : 1); },
         [](const ca::ShapeLayer& l, bool set) { return sameBits(l.lineWidth(), set ? 0.37 : 1); }},
        {"fillRule",
         [](ca::ShapeLayer& l, bool set) {
             l.setFillRule(set ? cg::FillRule::evenOdd : cg::FillRule::nonZero);
         },
         [](const ca::ShapeLayer& l, bool set) {
             return l.fillRule() == (set ? cg::FillRule::evenOdd : cg::FillRule::nonZero);
         }},
        {"lineJoin",
         [](ca::ShapeLayer& l, bool set) { l.setLineJoin(set ? ca::LineJoin::bevel : ca::LineJoin::miter); },
         [](const ca::ShapeLayer& l, bool set) {
             return l.lineJoin() == (set ? ca::LineJoin::bevel : ca::LineJoin::miter);
         }},
        {"miterLimit", [](ca::ShapeLayer& l, bool set) { l.setMiterLimit(set ? 2.5 : 10); },
         [](const ca::ShapeLayer& l, bool set) { return sameBits(l.miterLimit(), set ? 2.5 : 10); }},
        {"lineDashPattern",
         [](ca::ShapeLayer& l, bool set) {
             l.setLineDashPattern(set ? std::vector<cg::Float>{4, -0.0} : std::vector<cg::Float>{});
         },
         [](const ca::ShapeLayer& l, bool set) {
             const auto& d = l.lineDashPattern();
             return set ? d.size() == 2 && sameBits(d[0], 4) && sameBits(d[1], -0.0) : d.empty();
         }},
        {"strokeEnd", [](ca::ShapeLayer& l, bool set) { l.setStrokeEnd(set ? -0.0 : 1); },
         [](const ca::ShapeLayer& l, bool set) { return sameBits(l.strokeEnd(), set ? -0.0 : 1); }},
        {"name", [](ca::ShapeLayer& l, bool set) { l.setName(set ? "rect" : ""); },
         [](const ca::ShapeLayer& l, bool set) { return l.name() == (set ? "rect" : ""); }},
        {"bounds", [=](ca::ShapeLayer& l, bool set) { l.setBounds(set ? box : cg::Rect{}); },
         [=](const ca::ShapeLayer& l, bool set) { return sameBits(l.bounds(), set ? box : cg::Rect{}); }},
        {"position",
         [](ca::ShapeLayer& l, bool set) {
             l.setPosition(set ? cg::Point{0, -0.0} : cg::Point{});
         },
         [](const ca::ShapeLayer& l, bool set) {
             return sameBits(l.position().x, 0) && sameBits(l.position().y, set ? -0.0 : 0);
         }},
    };
}

}  // namespace

// Each field alone, and all of them together, on two layers set alike (so that they share what they
// can): read back in every bit; then set back to the default on one of them, which reads the default
// while the other keeps the value.
TEST(LayerStorage, everyFieldReadsBackWhatWasSetAndReachesNoOtherLayer) {
    const std::vector<Field> all = fields();
    for (std::size_t only = 0; only <= all.size(); ++only) {  // `all.size()`: every field at once
        SCOPED_TRACE(only < all.size() ? all[only].name : "every field");
        const auto chosen = [&](std::size_t i) { return only == all.size() || i == only; };
        ca::ShapeLayer changed, sibling;
        for (ca::ShapeLayer* l : {&changed, &sibling})
            for (std::size_t i = 0; i < all.size(); ++i) {
                EXPECT_TRUE(all[i].holds(*l, false)) << all[i].name << " before";
                if (chosen(i)) all[i].write(*l, true);
            }
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].holds(changed, true), chosen(i)) << all[i].name;
            EXPECT_EQ(all[i].holds(sibling, true), chosen(i)) << all[i].name << " of the sibling";
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            if (chosen(i)) all[i].write(changed, false);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(all[i].holds(changed, false)) << all[i].name << " back to the default";
            if (only < all.size()) {
                EXPECT_EQ(all[i].holds(sibling, true), chosen(i)) << all[i].name << " of the sibling";
            }
        }
    }
}

// Restyling one of many layers that were painted alike (as the shapes of one map class are) changes
// that layer alone, whichever setting changes, and the others still draw alike.
TEST(LayerStorage, restylingOneLayerLeavesThoseThatLookedTheSame) {
    const ca::Color fill = ca::Color::make(0.2, 0.4, 0.6), stroke = ca::Color::make(0, 0, 0, 0.5);
    std::vector<ca::ShapeLayer> siblings(6);
    for (auto& l : siblings) {
        l.setName("rect");
        l.setFillColor(fill);
        l.setStrokeColor(stroke);
        l.setLineWidth(2);
    }
    EXPECT_EQ(&siblings[0].fillColor(), &siblings[5].fillColor());  // one paint for all of them
    EXPECT_EQ(&siblings[0].name(), &siblings[5].name());
    siblings[1].setFillColor(ca::Color::make(1, 0, 0));
    siblings[2].setStrokeColor(std::nullopt);
    siblings[3].setLineWidth(0.5);
    siblings[4].setFillColor(fill);  // the same colour again: nothing changes
    siblings[5].setFillColor(std::nullopt);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(siblings[i].fillColor(), i == 1   ? std::optional(ca::Color::make(1, 0, 0))
                                           : i == 5 ? std::nullopt
                                                    : std::optional(fill));
        EXPECT_EQ(siblings[i].strokeColor(), i == 2 ? std::nullopt : std::optional(stroke));
        EXPECT_EQ(siblings[i].lineWidth(), i == 3 ? 0.5 : 2);
    }
    siblings[1].setFillColor(fill);  // restyled back: alike again
    EXPECT_EQ(siblings[1].fillColor(), fill);
    EXPECT_EQ(siblings[0].fillColor(), fill);
}

// The superlayer link: a layer that is not held by a std::shared_ptr has sublayers but is no one's
// superlayer, and a superlayer that goes away (or lets a sublayer go) leaves no link behind.
TEST(LayerStorage, sublayersOutliveTheirSuperlayerWithoutALink) {
    auto child = std::make_shared<ca::Layer>(), other = std::make_shared<ca::Layer>();
    {
        ca::Layer plain;
        plain.addSublayer(child);
        EXPECT_EQ(plain.sublayers(), std::vector<ca::LayerRef>{child});
        EXPECT_EQ(child->superlayer(), nullptr);
    }
    EXPECT_EQ(child->superlayer(), nullptr);
    {
        auto parent = std::make_shared<ca::Layer>();
        parent->addSublayer(child);
        parent->addSublayer(other);
        EXPECT_EQ(child->superlayer(), parent);
        other->removeFromSuperlayer();
        EXPECT_EQ(other->superlayer(), nullptr);
        EXPECT_EQ(parent->sublayers(), std::vector<ca::LayerRef>{child});
    }
    EXPECT_EQ(child->superlayer(), nullptr);
    child->removeFromSuperlayer();  // no superlayer: nothing to do
    auto parent = std::make_shared<ca::Layer>();
    parent->addSublayer(child);
    EXPECT_EQ(child->superlayer(), parent);
}
