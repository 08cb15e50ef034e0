#pragma once
// A view that holds a picture (made from PNG bytes). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/ui/View.hpp"

namespace ui {

// The picture held by PNG bytes, or nothing when the bytes are not a PNG picture.
std::optional<cg::Image> imageWithData(std::string_view data);

class ImageView : public View {
  public:
    ImageView() = default;
    explicit ImageView(const cg::Rect& frame) : View(frame) {}

    // Null for none.
    const std::shared_ptr<const cg::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const cg::Image> image) {
        image_ = std::move(image);
        setNeedsDisplay();
    }

  private:
    std::shared_ptr<const cg::Image> image_;
};

using ImageViewRef = std::shared_ptr<ImageView>;

}  // namespace ui
