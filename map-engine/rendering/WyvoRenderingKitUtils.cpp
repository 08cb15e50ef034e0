#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/Scanner.hpp"

namespace wyvo {

std::optional<ui::Color> WyvoRenderingKitUtils::colorWithHexString(std::string_view hex) {
    std::string text;
    text.reserve(hex.size());
    for (char c : hex) {
        if (c != '#') text += c;
    }
    // Style sheets write "fill: #FFF" with a blank after the colon, so blanks are skipped as well as
    // symbols.
    ns::Scanner scanner(text);
    scanner.setCharactersToBeSkipped(ns::CharacterSet::symbols().unionWith(ns::CharacterSet::whitespaceAndNewline()));
    const std::size_t start = scanner.scanLocation();
    if (!scanner.scanHexLongLong()) return std::nullopt;
    // Only the low 24 bits count, however many digits were written (the scan itself saturates on
    // overflow), so fold the digits that were read. Skipped blanks, symbols and an "0x" prefix hold no
    // hex digits other than the prefix's leading zero, which does not change the value.
    unsigned rgb = 0;
    for (std::size_t i = start; i < scanner.scanLocation(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d >= 0) rgb = ((rgb << 4) | static_cast<unsigned>(d)) & 0xFFFFFFu;
    }
    const double r = static_cast<double>((rgb >> 16) & 0xFF) / 255.0;
    const double g = static_cast<double>((rgb >> 8) & 0xFF) / 255.0;
    const double b = static_cast<double>(rgb & 0xFF) / 255.0;
    return ui::Color::fromRGBA(r, g, b, 1.0);
}

cg::AffineTransform WyvoRenderingKitUtils::applyAngleTransFromUIView(const cg::AffineTransform* viewTransform,
                                                                     cg::Point) {
    if (!viewTransform) return cg::AffineTransform::identity();
    const float radians = std::atan2(static_cast<float>(viewTransform->b), static_cast<float>(viewTransform->a));
    const double degrees = radians * -57.29577951308232;
    return cg::AffineTransform::makeRotation(degrees * M_PI / 180.0);
}

std::vector<cg::Point> WyvoRenderingKitUtils::boundsToPoints(const cg::Rect& r) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

bool WyvoRenderingKitUtils::pointInPolygon(cg::Point p, const std::vector<cg::Point>& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const cg::Point& a = polygon[i];
        const cg::Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

cg::Rect WyvoRenderingKitUtils::getBoundingBoxFromPoints(const std::vector<cg::Point>& points) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    float minX = inf, minY = inf, maxX = 0, maxY = 0;
    for (const cg::Point& p : points) {
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    return cg::Rect::make(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace wyvo
