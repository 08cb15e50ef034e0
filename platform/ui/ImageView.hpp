#pragma once
// A view that holds a picture (made from PNG bytes) and draws it by its content mode, tinted when a tint
// colour is set. Main thread only.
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

// How a picture fills the view's bounds.
enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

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

    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) {
        contentMode_ = mode;
        setNeedsDisplay();
    }
    // When set, the picture is drawn in this colour wherever it is not transparent (its own alpha kept).
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) {
        tintColor_ = color;
        setNeedsDisplay();
    }

    // Where the picture is drawn within the bounds for the content mode (a zero rectangle without a
    // picture or without size).
    cg::Rect imageRect() const;

    // Draws the picture into imageRect(): as it is, or in the tint colour through its alpha.
    void drawRect(const cg::Rect& rect) override;

  private:
    std::shared_ptr<const cg::Image> image_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    std::optional<Color> tintColor_;
};

using ImageViewRef = std::shared_ptr<ImageView>;

}  // namespace ui
