/*
 * Checks that a web view scales an SVG picture to fit its frame and centres it, both for an HTML
 * page that wraps the SVG and for a bare SVG document. It also checks that a document with no
 * readable picture renders fully transparent and logs one line. Each test renders the view's layer
 * to an image and inspects the pixels, and redBox reduces the image to the bounding box of clearly
 * red pixels. The fixture resets the main run loop before and after each test, so no queued work
 * carries over between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/web/WebView.hpp"

namespace {

// The red pixels' bounding box, as (minX, minY, maxX, maxY); maxX < 0 when there are none.
std::array<int, 4> redBox(const cg::Image& image) {
    // The minimum corners start far above any coordinate, so the first red pixel replaces them.
    // The maximum corners start at -1, so an image with no red pixels keeps maxX at -1.
    std::array<int, 4> box{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const ca::Color c = image.pixel(x, y);
            // A pixel counts as red when it is mostly opaque, strongly red and hardly green. Blue
            // is not checked, and faint antialiased edge pixels fall outside the box.
            if (c.alpha > 0.5 && c.red > 0.8 && c.green < 0.2) {
                box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
            }
        }
    return box;
}

class WebViewDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

TEST_F(WebViewDrawingTest, an_svg_picture_takes_the_width_and_sits_in_the_middle) {
    // A 2:1 picture filled red, in a 200 x 200 view: 200 x 100, from y = 50.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'><rect width='20' height='10' fill='red'/></svg>";
    struct Case {
        const char* what;
        bool html;
        cg::Rect frame;
        std::array<int, 4> expected;
    };
    // Worked cases: a 2:1 picture in a 200 x 200 view is limited by the width and becomes 200 x
    // 100, filling rows 50 to 149. In a 200 x 50 view it is limited by the height and becomes 100
    // x 50, filling columns 50 to 149.
    const Case cases[] = {
        {"page", true, cg::Rect::make(0, 0, 200, 200), {0, 50, 199, 149}},
        {"document", false, cg::Rect::make(0, 0, 200, 200), {0, 50, 199, 149}},
        {"wide view: the height decides", true, cg::Rect::make(0, 0, 200, 50), {50, 0, 149, 49}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = std::make_shared<wk::WebView>(c.frame, wk::WebViewConfiguration{});
        if (c.html)
            view->loadHTMLString("<html><body><div>" + svg + "</div></body></html>", "file:///");
        else
            view->loadSVGString(svg, "file:///");
        const cg::Image image = ca::Renderer::renderImage(*view->layer(), c.frame);
        const auto box = redBox(image);
        // The one-pixel tolerance absorbs rounding at the picture's edges, and streaming i names
        // the coordinate that failed.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], c.expected[i], 1) << i;
    }
}

TEST_F(WebViewDrawingTest, documents_without_a_readable_picture_draw_nothing_and_say_so) {
    // The first page has no SVG at all, and the second has an SVG whose rect tag is never closed.
    for (const std::string html : {"<html><body>Hello</body></html>", "<html><svg><rect</svg></html>"}) {
        SCOPED_TRACE(html);
        ns::LogCapture log;
        auto view = std::make_shared<wk::WebView>(cg::Rect::make(0, 0, 50, 50), wk::WebViewConfiguration{});
        // A clear background means any drawn pixel shows up as non-zero alpha in the render.
        view->setBackgroundColor(ui::Color::clear());
        view->loadHTMLString(html, "file:///");
        // Each load is expected to log exactly one line explaining why nothing is drawn.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(view->drawableSVG().empty());
        const cg::Image image = ca::Renderer::renderImage(*view->layer(), cg::Rect::make(0, 0, 50, 50));
        // ASSERT_EQ stops at the first pixel with any alpha, so a failure reports one coordinate
        // instead of thousands.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) ASSERT_EQ(image.pixel(x, y).alpha, 0) << x << "," << y;
    }
}

}  // namespace
