#pragma once
// A button: a title and/or a picture centred in its bounds, and an action run when it is tapped (see
// ControlDriver). Its intrinsic size is its content's plus the content insets. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/View.hpp"

namespace ui {

class Button : public View {
  public:
    Button() = default;
    explicit Button(const cg::Rect& frame) : View(frame) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    // The title's colour; the tint colour when unset.
    std::optional<Color> titleColor() const { return titleColor_; }
    void setTitleColor(std::optional<Color> color);
    // Null for none. Drawn in the tint colour through its alpha when a tint colour is set.
    const std::shared_ptr<const cg::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const cg::Image> image);
    // Defaults to the system blue.
    const Color& tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Run on a tap; replaces the previous action.
    const std::function<void()>& action() const { return action_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // Points between the content and the edges, on each side.
    static constexpr double kContentInset = 8;
    cg::Size intrinsicContentSize() const override;
    void drawRect(const cg::Rect& rect) override;

  private:
    std::string title_;
    Font font_ = Font::systemFontOfSize(17);
    std::optional<Color> titleColor_;
    std::shared_ptr<const cg::Image> image_;
    Color tintColor_ = Color::fromRGBA(0, 122.0 / 255, 1);
    bool enabled_ = true;
    std::function<void()> action_;
};

using ButtonRef = std::shared_ptr<Button>;

}  // namespace ui
