#pragma once
// One route step as the instruction banner shows it.
#include <string>

namespace wyvo {

class NavigationInstruction {
  public:
    NavigationInstruction(std::string flag, std::string title, std::string content)
        : flag_(std::move(flag)), title_(std::move(title)), content_(std::move(content)) {}

    // A one-symbol direction mark (an arrow or a finish flag), or empty.
    const std::string& flag() const { return flag_; }
    // "Head toward " and the step number counted from 1.
    const std::string& title() const { return title_; }
    // The step's instruction text.
    const std::string& content() const { return content_; }

  private:
    std::string flag_;
    std::string title_;
    std::string content_;
};

}  // namespace wyvo
