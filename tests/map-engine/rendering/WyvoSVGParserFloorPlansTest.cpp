// Maps as they are drawn: the fixture rendered and sampled, and real floor plans read and rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileSupport.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo {
namespace {

using test::readFile;

// Start tags of the seven shape elements in the text, comments left out.
std::size_t countShapeElements(std::string text) {
    // Comments are cut out first, so shape tags inside them are not counted. The search restarts
    // at the same index because the text after it has moved up. A comment with no closing "-->"
    // erases the rest of the text.
    for (std::size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--", at)) {
        const std::size_t end = text.find("-->", at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 3 - at);
    }
    std::size_t count = 0;
    for (const char* name : {"path", "polygon", "circle", "ellipse", "polyline", "rect", "line"}) {
        const std::string tag = std::string("<") + name;
        // Searching again from at + 1 steps past the match just found, so the loop ends.
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
            // A tag only counts when whitespace, '/' or '>' follows it. For example,
            // "<linearGradient" starts with "<line", but the next character is 'a', so it is
            // skipped. Reading past the end yields '\0', which never counts.
            const char next = at + tag.size() < text.size() ? text[at + tag.size()] : '\0';
            if (next == ' ' || next == '\n' || next == '\t' || next == '\r' || next == '/' || next == '>')
                ++count;
        }
    }
    return count;
}

// The outcome of one read and draw. The image is left default when the read reports an error, and
// shapes stays 0 when no shape list arrives.
struct Drawn {
    std::optional<ns::Error> error;
    cg::Rect frame;
    std::size_t shapes = 0;
    cg::Image image;
};

// Reads the map and draws its shapes, in document order, at `scale` pixels per map pixel.
Drawn readAndDraw(const std::string& svg, double scale) {
    Drawn drawn;
    WyvoSVGParser parser;
    auto root = std::make_shared<ca::Layer>();
    // Every shape the callback receives is hung under one root layer in the order given, so later
    // shapes draw over earlier ones.
    parser.parseMapWithSVG(svg, [&](cg::Rect frame, std::optional<std::vector<ShapeRef>> shapes,
                                    std::optional<ns::Dict>, std::optional<ns::Error> error) {
        drawn.error = std::move(error);
        drawn.frame = frame;
        if (!shapes) return;
        drawn.shapes = shapes->size();
        for (const auto& s : *shapes) root->addSublayer(s);
    });
    // Rendering uses the frame the callback reported and runs only when no error came back.
    if (!drawn.error) drawn.image = ca::Renderer::renderImage(*root, drawn.frame, scale);
    return drawn;
}

::testing::AssertionResult near(const ca::Color& c, double r, double g, double b) {
    // Each colour channel may be off by 0.02, and the pixel must be almost opaque. On failure the
    // message prints all four actual components.
    const double eps = 0.02;
    if (std::abs(c.red - r) <= eps && std::abs(c.green - g) <= eps && std::abs(c.blue - b) <= eps &&
        c.alpha > 0.98)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

TEST(WyvoSVGParserFloorPlans, the_fixture_map_draws_its_styled_shapes) {
    ns::LogCapture quiet;
    const Drawn d = readAndDraw(
        readFile(std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/floor.svg"), 2);
    ASSERT_FALSE(d.error);
    // Samples are given in map pixels and doubled to find the image pixel; for example, (35, 25)
    // reads image pixel (70, 50).
    ASSERT_EQ(d.image.width(), 400);
    ASSERT_EQ(d.image.height(), 200);
    struct Sample {
        const char* what;
        double x, y;  // map pixels
        double r, g, b;
    };
    const Sample samples[] = {
        {"background", 5, 5, 1, 1, 1},
        {"unit with its label box on top", 35, 25, 1, 0, 0},
        {"unit outline", 10, 25, 0, 0, 0},
        {"second unit", 90, 25, 1, 0, 0},
        {"between the units", 65, 25, 1, 1, 1},
        {"wall stroke", 150, 10, 0, 0, 1},
        {"inside the open wall path: no fill", 150, 30, 1, 1, 1},
        {"column", 30, 70, 0, 1, 0},
        {"furniture", 95, 70, 1, 1, 0},
        {"door line", 125, 60, 1, 0, 1},
        {"corridor polyline", 190, 75, 0, 1, 1},
        {"inside the corridor's bend: no fill", 180, 80, 1, 1, 1},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.what);
        // The cast truncates, so a half-pixel coordinate lands on the pixel to its upper left.
        EXPECT_TRUE(near(d.image.pixel(static_cast<int>(s.x * 2), static_cast<int>(s.y * 2)), s.r, s.g, s.b));
    }
}

TEST(WyvoSVGParserFloorPlans, real_floor_plans_read_and_render) {
    const std::filesystem::path folder = std::string(WYVO_TESTDATA_DIR) + "/floorplans";
    // The folder is optional, so its absence skips the test instead of failing it.
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no shared floor plans beside the project: " << folder.string() << " is absent";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    // Sorting fixes the order the files are visited in, so failures come out in the same sequence
    // on every run.
    std::sort(files.begin(), files.end());
    // Once the folder exists, it must hold at least four plans.
    ASSERT_GE(files.size(), 4u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        ns::LogCapture quiet;  // their editors' elements are reported as "Something else"
        const Drawn d = readAndDraw(readFile(file), 1);
        // The streamed message is only evaluated when the assertion fails, that is when error is
        // set, so dereferencing it there is sound.
        ASSERT_FALSE(d.error) << d.error->description;
        EXPECT_GT(d.shapes, 0u);
        EXPECT_GT(d.frame.size.width, 0);
        ASSERT_FALSE(d.image.isEmpty());
        // A PNG of more than 100 bytes shows the image actually encoded to something beyond a bare
        // header.
        EXPECT_GT(d.image.pngData().size(), 100u);
        // One shape per shape element of the file (these plans style their shapes with attributes the
        // engine does not read, so what is drawn is mostly clear).
        EXPECT_EQ(d.shapes, countShapeElements(readFile(file)));
    }
}

}  // namespace
}  // namespace wyvo
