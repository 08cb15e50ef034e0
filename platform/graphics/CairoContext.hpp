#pragma once
// A drawing context that paints with cairo, into an image or any cairo surface. Text goes through
// cairo's fontconfig fonts; a font name such as "Helvetica-Bold" asks for the family before the dash
// with a bold weight, and a family fontconfig does not know falls back to its default sans face
// (DejaVu Sans here). Characters that face has no glyph for (emoji), and characters that ask for their
// emoji form with U+FE0F, are drawn from the colour emoji face (fontRunsOfText).
//
// Degenerate input is tolerated without putting cairo into an error state: a transform that cannot be
// inverted (a scale of 0) makes the paints under it draw nothing, non-finite numbers and negative or
// all-zero dash patterns are ignored.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Context.hpp"
#include "platform/graphics/Image.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace cg {

// A font name as cairo's fontconfig faces take it: "Helvetica-Bold" asks for the family "Helvetica" in
// bold; an empty name for DejaVu Sans.
struct FontRequest {
    std::string family;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontRequest&) const = default;
};
FontRequest fontRequestForName(std::string_view fontName);

// Text as cairo accepts it: valid UTF-8 without NUL bytes, every offending byte replaced by U+FFFD.
std::string sanitizedUTF8(std::string_view text);

// The colour emoji face that text falls back to.
inline constexpr const char* kEmojiFontFamily = "Noto Color Emoji";

// A stretch of text drawn with one face.
struct FontRun {
    std::string text;
    FontRequest font;
};
// Cuts sanitized text into the stretches it is drawn (and measured) with: a character the requested
// face has no glyph for comes from the colour emoji face when that face has one, and from the requested
// face (its missing-glyph box) otherwise. A character followed by U+FE0F (emoji presentation) comes from
// the colour emoji face whenever that face has it; one followed by U+FE0E (text presentation) stays in
// the requested face when that face has it. A variation selector or joiner goes with the character
// before it and is left out where that face has no glyph for it (it takes no room). Text of ASCII
// characters only is one stretch of the requested face.
std::vector<FontRun> fontRunsOfText(std::string_view sanitized, const FontRequest& request);

class CairoContext final : public Context {
  public:
    // Draws into the image; `base` maps user space to the image's pixels (a scale for high-density output).
    explicit CairoContext(const Image& image, const AffineTransform& base = AffineTransform::identity());
    ~CairoContext() override;
    CairoContext(const CairoContext&) = delete;
    CairoContext& operator=(const CairoContext&) = delete;

    void saveGState() override;
    void restoreGState() override;
    void concatCTM(const AffineTransform& transform) override;
    AffineTransform getCTM() const override;
    void setAlpha(Float alpha) override;
    void setFillColor(const ca::Color& color) override;
    void setStrokeColor(const ca::Color& color) override;
    void setLineWidth(Float width) override;
    void setLineJoin(ca::LineJoin join) override;
    void setMiterLimit(Float limit) override;
    void setLineDash(Float phase, const std::vector<Float>& lengths) override;
    void beginTransparencyLayer() override;
    // The layer's surface covers only the device pixels of `rect` (grown to whole pixels and by a margin
    // for antialiasing), not the whole image.
    void beginTransparencyLayerWithRect(const Rect& rect) override;
    void endTransparencyLayer() override;
    void fillPath(const Path& path, FillRule rule) override;
    void strokePath(const Path& path) override;
    void clipToPath(const Path& path) override;
    void drawImage(const Image& image, const Rect& rect) override;
    void fillImageMask(const Image& image, const Rect& rect) override;
    void showText(std::string_view text, Point origin, std::string_view fontName, Float pointSize) override;

    // False once cairo reported an error (then nothing more is drawn).
    bool isValid() const;

  private:
    struct State {
        AffineTransform ctm;
        ca::Color fill = ca::Color::black();
        ca::Color stroke = ca::Color::black();
        Float alpha = 1;
        bool degenerate = false;  // the transform cannot be inverted: paint nothing
    };
    bool canPaint() const;
    void setSource(const ca::Color& color) const;
    void addPath(const Path& path) const;
    // Sets up `image` stretched over `rect` as a pattern clipped to the rect (inside a cairo save the
    // caller restores); null when there is nothing to paint.
    cairo_pattern_t* imagePattern(const Image& image, const Rect& rect) const;

    cairo_t* cr_ = nullptr;
    State state_;
    std::vector<State> saved_;
    struct OpenLayer {
        std::size_t depth;  // saved_.size() right after the layer's own save
        Float alpha;
    };
    std::vector<OpenLayer> layers_;
};

}  // namespace cg
