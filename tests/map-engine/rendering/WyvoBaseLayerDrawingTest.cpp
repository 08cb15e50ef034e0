// A shown map drawn by the cairo renderer, compared with a stored reference image: translucent shapes
// and a translucent map layer must look exactly as they always have (within 1/255 per channel).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WyvoCanvasTestSupport.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo {
namespace {

const std::string kReference =
    std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/translucent.png";

// The fixture shown in a base layer, with its first "Glass" layer made half transparent as a whole.
cg::Image drawTranslucentFixture() {
    const std::string svg = wyvo::testing::readFixture("translucent.svg");
    EXPECT_FALSE(svg.empty());
    WyvoSVGParser parser;
    std::shared_ptr<WyvoBaseLayer> base;
    parser.parseMapWithSVG(svg, [&](cg::Rect frame, std::optional<std::vector<ShapeRef>> shapes,
                                    std::optional<ns::Dict>, std::optional<ns::Error> error) {
        ASSERT_FALSE(error);
        base = std::make_shared<WyvoBaseLayer>(frame, 1);
        base->applyArrayOfShapes(shapes, {});
    });
    if (!base) return {};
    if (auto glass = base->getLayerWithName("Glass")) glass->setAlpha(0.5);
    return ca::Renderer::renderImage(*base->layer(), cg::Rect::make(0, 0, 200, 100), 2);
}

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

TEST(WyvoBaseLayerDrawing, translucent_shapes_and_layers_draw_as_the_stored_reference) {
    const cg::Image image = drawTranslucentFixture();
    ASSERT_EQ(image.width(), 400);
    ASSERT_EQ(image.height(), 200);
    if (std::getenv("WYVO_WRITE_REFERENCE_IMAGES")) {
        std::string error;
        ASSERT_TRUE(image.writePNG(kReference, &error)) << error;
    }
    std::unique_ptr<cairo_surface_t, SurfaceCloser> png(
        cairo_image_surface_create_from_png(kReference.c_str()));
    ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS) << "cannot read " << kReference;
    ASSERT_EQ(cairo_image_surface_get_width(png.get()), image.width());
    ASSERT_EQ(cairo_image_surface_get_height(png.get()), image.height());
    // An opaque PNG loads without alpha; copied onto a transparent image it has the drawn image's format.
    std::unique_ptr<cairo_surface_t, SurfaceCloser> reference(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height()));
    cairo_t* cr = cairo_create(reference.get());
    cairo_set_source_surface(cr, png.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);

    // Both hold premultiplied 8-bit channels; compare every channel of every pixel.
    cairo_surface_t* drawn = image.surface();
    cairo_surface_flush(drawn);
    cairo_surface_flush(reference.get());
    ASSERT_EQ(cairo_image_surface_get_format(drawn), CAIRO_FORMAT_ARGB32);
    const unsigned char* a = cairo_image_surface_get_data(drawn);
    const unsigned char* b = cairo_image_surface_get_data(reference.get());
    const int strideA = cairo_image_surface_get_stride(drawn),
              strideB = cairo_image_surface_get_stride(reference.get());
    int worst = 0, worstX = 0, worstY = 0, differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() * 4; ++x) {
            const int d = std::abs(int(a[y * strideA + x]) - int(b[y * strideB + x]));
            if (d > 1) ++differing;
            if (d > worst) {
                worst = d;
                worstX = x / 4;
                worstY = y;
            }
        }
    }
    EXPECT_LE(worst, 1) << differing << " channels differ by more than 1/255; the largest difference, "
                        << worst << "/255, is at pixel (" << worstX << ", " << worstY << ")";

    // The reference itself shows the translucency: the overlap of two units is darker than either alone,
    // and the glass over a unit is a mix of blue and red.
    const ca::Color unit = image.pixel(30, 30), overlap = image.pixel(110, 70),
                    glassOverUnit = image.pixel(140, 80);
    EXPECT_GT(unit.green, overlap.green);
    EXPECT_GT(glassOverUnit.blue, 0.2);
    EXPECT_GT(glassOverUnit.red, 0.2);
}

}  // namespace
}  // namespace wyvo
