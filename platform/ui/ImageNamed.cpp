/*
 * Loads a named picture by reading "<folder>/<name>.png" and decoding it with imageWithData, and
 * draws the one system symbol into a fresh image with a Cairo context. Both return shared,
 * immutable images.
 */
#include "platform/ui/ImageNamed.hpp"

#include "platform/foundation/File.hpp"
#include "platform/graphics/CairoContext.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/ImageView.hpp"

namespace ui {

ImageRef imageNamed(std::string_view name, const std::string& folder) {
    // Names that could leave the folder, or hold a NUL that would cut the path short, are refused
    // before any file is touched, as is an empty folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || folder.empty())
        return nullptr;
    std::string file(name);
    // The extension is added unless already there: "icon" reads "icon.png" and "icon.png" stays as
    // it is. A name shorter than four characters always gets it.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
    const auto bytes = ns::readFile(folder + "/" + file);
    if (!bytes) return nullptr;
    auto image = imageWithData(*bytes);
    // Undecodable bytes and pictures with no pixels both count as missing.
    if (!image || image->isEmpty()) return nullptr;
    return std::make_shared<const cg::Image>(std::move(*image));
}

ImageRef systemImageNamed(std::string_view name) {
    if (name != "scope") return nullptr;
    constexpr int kSize = 24;
    cg::Image image(kSize, kSize);
    {
        // The context is scoped to this block, so it is destroyed before the image is moved out
        // below.
        cg::CairoContext context(image);
        context.setStrokeColor(ca::Color{0, 0, 0, 1});
        context.setFillColor(ca::Color{0, 0, 0, 1});
        context.setLineWidth(2);
        cg::Path ring;
        // The ring spans 4 to 20 on each axis around the centre 12. The hairs run in from each
        // edge past the ring to 7 or 17 and stop short of the dot, which spans 10 to 14.
        ring.addEllipseInRect(cg::Rect::make(4, 4, 16, 16));
        context.strokePath(ring);
        cg::Path hairs;
        hairs.moveTo({12, 0});
        hairs.lineTo({12, 7});
        hairs.moveTo({12, 17});
        hairs.lineTo({12, 24});
        hairs.moveTo({0, 12});
        hairs.lineTo({7, 12});
        hairs.moveTo({17, 12});
        hairs.lineTo({24, 12});
        context.strokePath(hairs);
        cg::Path dot;
        dot.addEllipseInRect(cg::Rect::make(10, 10, 4, 4));
        context.fillPath(dot, cg::FillRule::nonZero);
    }
    return std::make_shared<const cg::Image>(std::move(image));
}

}  // namespace ui
