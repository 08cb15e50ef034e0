#pragma once
// Pictures by name. Named pictures are PNG files in a folder: "<folder>/<name>.png" (or "<folder>/<name>"
// when the name carries the extension); a picture's size in points is its size in pixels. System symbols
// are drawn pictures, black on clear, for tinting. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"

namespace ui {

using ImageRef = std::shared_ptr<const cg::Image>;

// The picture, or null when there is no such readable PNG file. Names that are empty, hold "/" or are ".."
// find nothing.
ImageRef imageNamed(std::string_view name, const std::string& folder);

// A system symbol at 24 points: "scope" (a ring with cross hairs and a centre dot). Null for other names.
ImageRef systemImageNamed(std::string_view name);

// The picture's size in points.
inline cg::Size imageSize(const cg::Image& image) {
    return {static_cast<double>(image.width()), static_cast<double>(image.height())};
}

}  // namespace ui
