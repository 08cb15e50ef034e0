#pragma once
// The root of a view hierarchy that is on screen: views below a window have it as their window() and
// hear didMoveToWindow when they come under it or leave it.
#include <memory>

#include "platform/ui/View.hpp"

namespace ui {

class ViewController;

class Window : public View {
  public:
    using View::View;

    // Root controller and key window ------------------------------------------------------------
    // The controller whose view fills the window; it hears appearance calls while the window is visible.
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Shows the window and makes it the key window (the one overlays go on).
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The key window, or null.
    static std::shared_ptr<Window> keyWindow();
    // Forgets the key window. For tests.
    static void resetKeyWindowForTesting();

  private:
    bool isWindow() const override { return true; }
    std::shared_ptr<ViewController> rootViewController_;
    bool visible_ = false;
};

using WindowRef = std::shared_ptr<Window>;

}  // namespace ui
