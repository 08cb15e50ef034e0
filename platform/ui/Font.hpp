#pragma once
// A font: a family (with an optional "-Bold"/"-Italic" style suffix, read as the renderer reads it) and
// a point size. Fonts are values: two are equal when their names and sizes are.
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Font {
  public:
    // The family the system draws its own text in.
    static constexpr std::string_view kSystemFamily = "DejaVu Sans";

    Font() : Font(std::string(kSystemFamily), 17) {}
    Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}

    // The font when fontconfig lists its family (letter case ignored; "Family-Bold" asks for "Family"),
    // nothing otherwise.
    static std::optional<Font> fontWithName(std::string_view name, double pointSize);
    static Font systemFontOfSize(double pointSize) { return Font(std::string(kSystemFamily), pointSize); }
    // The system family's bold face.
    static Font boldSystemFontOfSize(double pointSize) {
        return Font(std::string(kSystemFamily) + "-Bold", pointSize);
    }
    // True when fontconfig lists a family of this name (letter case ignored).
    static bool familyIsInstalled(std::string_view family);

    const std::string& fontName() const { return name_; }
    double pointSize() const { return pointSize_; }
    Font fontWithSize(double pointSize) const { return Font(name_, pointSize); }

    bool operator==(const Font&) const = default;

  private:
    std::string name_;
    double pointSize_;
};

}  // namespace ui
