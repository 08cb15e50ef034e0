// The layers of map shapes share what they draw with (the paint of a class, the kind name) and hold no
// bounds, position or sublayers of their own. Checked on the fixture maps, a generated map whose classes
// alternate (more classes than the reader keeps at hand) and the floor plans beside the repository:
// every shape's layer holds exactly what its style and fields give, and restyling some shapes leaves
// every other shape as it was read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileSupport.hpp"
#include "SameBits.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {
namespace {

using test::readFile;

// A map whose shapes of 24 classes follow each other in turn, each class with its own fill, stroke and
// width (some without a stroke or a width), in all seven kinds.
std::string alternatingMap() {
    std::ostringstream svg;
    svg << "<svg viewBox=\"0 0 1000 1000\"><style>";
    for (int c = 0; c < 24; ++c) {
        svg << ".C" << c << "{fill:#" << std::hex << (0x102030 + c * 0x0A0B0C) << std::dec << ";";
        if (c % 3 != 0) svg << "stroke:#" << std::hex << (0x808000 + c) << std::dec << ";";
        if (c % 4 != 0) svg << "stroke-width:" << (c % 5) * 0.5 << ";";
        svg << "}";
    }
    svg << "</style>";
    for (int i = 0; i < 480; ++i) {
        const std::string klass = "class=\"C" + std::to_string(i % 24) + "\"";
        const int x = i % 40 * 20, y = i / 40 * 20;
        switch (i % 7) {
            case 0:
                svg << "<rect " << klass << " x=\"" << x << "\" y=\"" << y << "\" width=\"9\" height=\"9\"/>";
                break;
            case 1:
                svg << "<circle " << klass << " cx=\"" << x << "\" cy=\"" << y << "\" r=\"4\"/>";
                break;
            case 2:
                svg << "<ellipse " << klass << " cx=\"" << x << "\" cy=\"" << y << "\" rx=\"4\" ry=\"2\"/>";
                break;
            case 3:
                svg << "<line " << klass << " x1=\"" << x << "\" y1=\"" << y << "\" x2=\"" << x + 5
                    << "\" y2=\"" << y + 7 << "\"/>";
                break;
            case 4:
                svg << "<polygon " << klass << " points=\"" << x << "," << y << " " << x + 6 << "," << y
                    << " " << x << "," << y + 6 << "\"/>";
                break;
            case 5:
                svg << "<polyline " << klass << " points=\"" << x << "," << y << " " << x + 6 << "," << y + 3
                    << "\"/>";
                break;
            default:
                svg << "<path " << klass << " d=\"M" << x << "," << y << " h8 v8 z\"/>";
                break;
        }
    }
    svg << "</svg>";
    return svg.str();
}

struct Sample {
    std::string name, svg;
};

std::vector<Sample> samples() {
    const std::string fixtures = std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/";
    std::vector<Sample> list = {{"floor.svg", readFile(fixtures + "floor.svg")},
                                {"translucent.svg", readFile(fixtures + "translucent.svg")},
                                {"alternating classes", alternatingMap()}};
    const std::filesystem::path plans = std::string(WYVO_TESTDATA_DIR) + "/floorplans";
    std::error_code ec;
    if (std::filesystem::is_directory(plans, ec))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(plans, ec))
            if (entry.path().extension() == ".svg")
                list.push_back({entry.path().filename().string(), readFile(entry.path())});
    return list;
}

std::vector<ShapeRef> read(const std::string& svg) {
    std::vector<ShapeRef> out;
    WyvoSVGParser parser;
    parser.parseMapWithSVG(svg, [&](cg::Rect, std::optional<std::vector<ShapeRef>> shapes,
                                    std::optional<ns::Dict>, std::optional<ns::Error>) {
        if (shapes) out = std::move(*shapes);
    });
    return out;
}

using test::sameBits;

// What a shape layer draws with, compared in every bit.
struct Look {
    std::optional<ca::Color> fill, stroke;
    double lineWidth = 1, miterLimit = 10, strokeEnd = 1;
    cg::FillRule fillRule = cg::FillRule::nonZero;
    ca::LineJoin lineJoin = ca::LineJoin::miter;
    std::vector<double> dashes;
    std::string name;

    static Look of(const ca::ShapeLayer& l) {
        return {l.fillColor(), l.strokeColor(), l.lineWidth(),       l.miterLimit(), l.strokeEnd(),
                l.fillRule(),  l.lineJoin(),    l.lineDashPattern(), l.name()};
    }
    // What the reader gives a shape: its fill (black without one) and its stroke width, then its style's
    // fill, stroke and line width where the style has them.
    static Look expectedOf(const Shape& s, cg::FillRule rule) {
        Look look;
        look.fill = s.fill ? ui::layerColor(*s.fill) : ca::Color::black();
        if (s.strokeWidth) look.lineWidth = *s.strokeWidth;
        if (s.SVGstyle && s.SVGstyle->hasFillColor())
            look.fill = s.SVGstyle->getFillColor()
                            ? std::optional(ui::layerColor(*s.SVGstyle->getFillColor()))
                            : std::nullopt;
        if (s.SVGstyle && s.SVGstyle->hasStrokeColor())
            look.stroke = s.SVGstyle->getStrokeColor()
                              ? std::optional(ui::layerColor(*s.SVGstyle->getStrokeColor()))
                              : std::nullopt;
        if (s.SVGstyle && s.SVGstyle->hasLineWidth()) look.lineWidth = s.SVGstyle->getLineWidth();
        look.fillRule = rule;
        look.name = s.name();
        return look;
    }
    static bool same(const std::optional<ca::Color>& a, const std::optional<ca::Color>& b) {
        return a.has_value() == b.has_value() &&
               (!a || (sameBits(a->red, b->red) && sameBits(a->green, b->green) &&
                       sameBits(a->blue, b->blue) && sameBits(a->alpha, b->alpha)));
    }
    friend bool operator==(const Look& a, const Look& b) {
        if (a.dashes.size() != b.dashes.size()) return false;
        for (std::size_t i = 0; i < a.dashes.size(); ++i)
            if (!sameBits(a.dashes[i], b.dashes[i])) return false;
        return same(a.fill, b.fill) && same(a.stroke, b.stroke) && sameBits(a.lineWidth, b.lineWidth) &&
               sameBits(a.miterLimit, b.miterLimit) && sameBits(a.strokeEnd, b.strokeEnd) &&
               a.fillRule == b.fillRule && a.lineJoin == b.lineJoin && a.name == b.name;
    }
};

}  // namespace

TEST(ShapeLayerPaint, map_shapes_draw_with_what_their_styles_give_and_restyle_alone) {
    ns::LogCapture quiet;
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const std::vector<ShapeRef> shapes = read(sample.svg);
        ASSERT_FALSE(shapes.empty());
        std::vector<Look> looks;
        for (const ShapeRef& s : shapes) {
            looks.push_back(Look::of(*s));
            EXPECT_EQ(looks.back(), Look::expectedOf(*s, s->fillRule())) << s->className;
            EXPECT_TRUE(s->sublayers().empty());
            EXPECT_EQ(s->bounds(), cg::Rect{});
            EXPECT_EQ(s->position(), cg::Point{});
        }

        // Restyle every fifth shape, one setting each in turn, the layer's own or through a new style.
        const ca::Color restyled = ca::Color::make(0.25, 0.5, 0.75, 1);
        for (std::size_t i = 0; i < shapes.size(); i += 5) {
            Shape& s = *shapes[i];
            switch (i / 5 % 4) {
                case 0:
                    s.setFillColor(restyled);
                    looks[i].fill = restyled;
                    break;
                case 1:
                    s.setStrokeColor(restyled);
                    looks[i].stroke = restyled;
                    break;
                case 2:
                    s.setLineWidth(7.5);
                    looks[i].lineWidth = 7.5;
                    break;
                default: {
                    auto style = std::make_shared<WyvoStyle>();
                    style->setFillColor(ui::colorFromLayer(restyled));
                    style->setStrokeColor(ui::colorFromLayer(restyled));
                    s.setSVGStyle(style);
                    looks[i].fill = looks[i].stroke = ui::layerColor(ui::colorFromLayer(restyled));
                }
            }
        }
        for (std::size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(Look::of(*shapes[i]), looks[i]) << i;
    }
}

// Every shape of the generated map names the class it was written with (the class texts of a class
// are shared), and renaming one shape's class renames no other.
TEST(ShapeLayerPaint, class_names_read_back_and_change_alone) {
    ns::LogCapture quiet;
    const std::vector<ShapeRef> shapes = read(alternatingMap());
    ASSERT_EQ(shapes.size(), 480u);
    for (std::size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(shapes[i]->className, "C" + std::to_string(i % 24)) << i;
    shapes[24]->className = "Renamed";
    shapes[48]->className = "";
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const std::string expected = i == 24 ? "Renamed" : i == 48 ? "" : "C" + std::to_string(i % 24);
        EXPECT_EQ(shapes[i]->className, expected) << i;
    }
    EXPECT_TRUE(shapes[48]->className.empty());
    EXPECT_EQ(shapes[24]->copy()->className, "Renamed");
}

}  // namespace wyvo
