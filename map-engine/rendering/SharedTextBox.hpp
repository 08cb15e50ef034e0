#pragma once
// A shape's `className`: the same text for every shape of a class, so equal texts set one after another
// share one copy (see platform/graphics/SharedValue.hpp); an empty text is none. It reads as a
// `const std::string&` (or a std::string_view), compares and is assigned like one, so code that uses the
// field keeps its form.
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/graphics/SharedValue.hpp"

namespace wyvo {

class SharedTextBox {
  public:
    SharedTextBox() = default;
    SharedTextBox(std::string text) { *this = std::move(text); }  // NOLINT: stands for the plain field
    SharedTextBox& operator=(std::string text) {
        if (text.empty()) {
            text_.reset();
        } else if (!text_ || *text_ != text) {
            text_ = ca::sharedRecentValue(
                std::move(text), [](const std::string& t) { return std::hash<std::string>{}(t); },
                [](const std::string& a, const std::string& b) { return a == b; });
        }
        return *this;
    }
    SharedTextBox& operator=(const char* text) { return *this = std::string(text); }

    const std::string& get() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return get(); }  // NOLINT: reads as the field it stands for
    operator std::string_view() const { return get(); }     // NOLINT: reads as the field it stands for
    bool empty() const { return !text_; }
    std::size_t size() const { return get().size(); }
    const char* c_str() const { return get().c_str(); }

    friend bool operator==(const SharedTextBox& a, const SharedTextBox& b) { return a.get() == b.get(); }
    friend bool operator==(const SharedTextBox& a, const std::string& b) { return a.get() == b; }
    friend bool operator==(const SharedTextBox& a, std::string_view b) { return a.get() == b; }
    friend bool operator==(const SharedTextBox& a, const char* b) { return a.get() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedTextBox& t) { return out << t.get(); }
    friend std::string operator+(const std::string& a, const SharedTextBox& b) { return a + b.get(); }
    friend std::string operator+(const SharedTextBox& a, const std::string& b) { return a.get() + b; }
    friend std::string operator+(const char* a, const SharedTextBox& b) { return a + b.get(); }
    friend std::string operator+(const SharedTextBox& a, const char* b) { return a.get() + b; }

  private:
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

}  // namespace wyvo
