#pragma once
// The progress overlay: a dimmed box with a spinner and an optional line of text, centred on a clear
// view that covers the key window. Showing again replaces the text; one dismiss takes it away. With the
// interaction flag true the overlay takes no touches itself, so touches reach the views beneath it;
// with false it takes them. Without a key window the overlay is shown in state only (isShowing, text)
// and one line is logged. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class ProgressOverlayView : public ui::View {
  public:
    static constexpr double kBoxSize = 120;
    // The centred box and its text label.
    const std::shared_ptr<ui::View>& box() const { return box_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    void setText(const std::optional<std::string>& text);
    void layoutSubviews() override;

  private:
    friend class ProgressOverlay;
    std::shared_ptr<ui::View> box_;
    std::shared_ptr<ui::Label> textLabel_;
};

class ProgressOverlay {
  public:
    static void show(std::optional<std::string> text = std::nullopt, bool interactionEnabled = false);
    static void dismiss();
    static bool isShowing();
    // The text shown, absent when the overlay shows none or is not showing.
    static std::optional<std::string> text();
    // The overlay view on the key window, or null.
    static std::shared_ptr<ProgressOverlayView> view();
    // Takes the overlay away without a trace. For tests.
    static void resetForTesting();
};

}  // namespace wyvo
