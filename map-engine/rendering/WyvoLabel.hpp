#pragma once
// One label view laid over a floor map: a text (textLabel), a picture (imageLabel) or an SVG document
// shown in a web view (webLabel). Unit labels name a unit's destination and sit in the unit's label box
// or on its waypoint; map labels are the venue's free labels. A label fitted into a label box taller than
// wide shows its text, picture or web view turned a quarter turn; a label sized to its own text (a point
// label, a map label) stays upright whatever its shape.
//
// Fonts: a font description (wyvoFont) wins over a platform font (font); with neither, the 17-point
// system font. A description whose family is not installed draws with the 17-point system font.
//
// Main thread only. The inner views are exchanged in steps queued on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map-engine/rendering/WyvoFont.hpp"
#include "map-engine/rendering/WyvoItemView.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/web/WebView.hpp"

namespace wyvo {

class WyvoLabel : public WyvoItemView, public wk::NavigationDelegate {
  public:
    using Completion = std::function<void(bool done)>;

    // Longest wait for a web label's document.
    static constexpr double kDocumentTimeoutSeconds = 10;
    // The page a web label's document is shown in, centred vertically; "%@" stands for the document.
    static constexpr std::string_view kCentringPage =
        "<html><body><div style='height:100%;'><div style='position:relative;top:50%;-webkit-transform: "
        "translateY(-50%);-ms-transform: translateY(-50%);transform: translateY(-50%);'>%@</div></div></body>"
        "</html>";
    // The script that gives the page the device's width.
    static constexpr std::string_view kViewportScript =
        "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
        "meta.setAttribute('content', 'width=device-width'); "
        "document.getElementsByTagName('head')[0].appendChild(meta);";

    // A bare label (zero frame, no inner views, not a unit label), as copies start.
    WyvoLabel() = default;
    explicit WyvoLabel(const cg::Rect& frame) : WyvoItemView(frame) {}

    // The label with its fields: heads-up on, not turning or scaling with the map; a missing value of
    // the update arguments leaves that field empty.
    static std::shared_ptr<WyvoLabel> initWithFrame(const cg::Rect& frame, std::int64_t id,
                                                    std::vector<std::int64_t> mapIds,
                                                    std::optional<std::string> text,
                                                    std::shared_ptr<const cg::Image> image,
                                                    std::optional<std::string> uri, std::optional<std::string> svg,
                                                    std::optional<ui::Font> font, std::optional<double> rotation,
                                                    bool isUnitLabel);
    static std::shared_ptr<WyvoLabel> initWithFrame(const cg::Rect& frame, std::int64_t id,
                                                    std::vector<std::int64_t> mapIds,
                                                    std::optional<std::string> text,
                                                    std::shared_ptr<const cg::Image> image,
                                                    std::optional<std::string> uri, std::optional<std::string> svg,
                                                    WyvoFontRef wyvoFont, std::optional<double> rotation,
                                                    bool isUnitLabel);
    // A new label with the other's frame, id, kind, maps, text, image, uri, svg, font and rotation (not
    // its font description).
    static std::shared_ptr<WyvoLabel> initWithMapLabel(const WyvoLabel& other);
    // A bare label holding copies of the id, image, text, maps, uri, svg, fonts, rotation and the three
    // map flags.
    std::shared_ptr<WyvoLabel> clone() const;

    // Each value given replaces its field; "&amp;" in a text becomes "&".
    void updateValuesWithText(std::optional<std::string> text, std::shared_ptr<const cg::Image> image,
                              std::optional<std::string> uri, std::optional<std::string> svg,
                              std::optional<ui::Font> font, std::optional<double> rotation);
    void updateValuesWithText(std::optional<std::string> text, std::shared_ptr<const cg::Image> image,
                              std::optional<std::string> uri, std::optional<std::string> svg,
                              WyvoFontRef wyvoFont, std::optional<double> rotation);

    // Builds the inner view, then (queued) empties the label and adds it.
    void loadTextLabel();
    void loadImageLabel();
    void loadWebLabel(const Completion& completion);
    // Build the inner views. A text label takes its measured size (origin kept). A web label reads its
    // document (uri: a web address, a file:// URL or a file path) at once, at most
    // kDocumentTimeoutSeconds, into the centring page; the completion hears false when a uri gives no
    // document (no web view then), true otherwise.
    void renderTextLabel();
    void renderImageLabel();
    void renderWebLabel(const Completion& completion);
    // Sizes the label (queued) from the view box of its own svg: the view box's width and height when
    // it has four numbers, else 50 × 50. The argument is not read.
    void extractViewBoxFromString(std::string_view ignored);
    // The size a view box text of an SVG gives: its third and fourth numbers, when it has exactly four
    // parts split at whitespace (anyWhitespace) or at single spaces.
    static std::optional<cg::Size> viewBoxSize(std::string_view svg, bool anyWhitespace);
    // Queues the removal of the inner views; the label stays where it is, emptied.
    void remove();
    // Whether remove() emptied the label and no inner view was loaded since: it shows nothing, so the
    // visible-label pass and the label tree leave it out.
    bool isEmptied() const { return emptied_; }
    // Fits the inner view into the label, turning it a quarter turn in a tall label box.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    // Sets the text at pointSize / s so that it keeps its size on screen at zoom s, shown only while it
    // fits its box (always at the maximum zoom m). A zoom that is not positive and finite changes
    // nothing.
    void contentScaleFactorChanged(double s, float m);
    void webViewDidFinishNavigation(wk::WebView& webView) override;

    // The font the text is drawn with (see the file comment).
    ui::Font drawingFont() const;

    // Fields (id, isUnitLabel and textLabel stand with the placement record below).
    std::vector<std::int64_t> mapIds;
    std::optional<std::string> text;
    std::shared_ptr<const cg::Image> image;
    std::optional<std::string> uri;
    std::optional<std::string> svg;
    std::optional<ui::Font> font;
    WyvoFontRef wyvoFont;
    std::optional<double> rotation;  // degrees
    wk::WebViewRef webLabel;
    ui::ImageViewRef imageLabel;
    cg::AffineTransform rotatedTransform = cg::AffineTransform::make(0, 0, 0, 0, 0, 0);
    bool isRotated = false;
    // Set by the box placement: the label fills its unit's label box, and its inner view turns a quarter
    // turn when the box is taller than wide. Labels sized to their own text leave it off.
    bool fitsLabelBox = false;
    bool showEllipses() const { return false; }

    // Placement read by the canvas's visible-label pass -----------------------------------------------
    // The geometry the pass needs, in one record, so that a pass over thousands of labels reads the
    // label alone instead of its layer, its text view and that view's layer. The label keeps the record
    // in step: its own frame, bounds, centre, transform and anchor point setters and the geometry
    // setters of the text view it made (frame, bounds, centre, transform) bring it up to date, and a
    // text view exchanged since is noticed when the record is read. A text view the label did not make
    // is measured afresh at every read. Geometry changed on the layers directly, or a text view's anchor
    // point, is not followed.
    struct Placement {
        ui::Label* text = nullptr;                // the text view measured (null: none)
        ca::Layer* textLayer = nullptr;           // its layer
        cg::AffineTransform toSuperview;          // from the label's bounds to its superview
        cg::Rect textFrame;                       // the text view's frame (in the label's bounds)
        cg::Point centre;                         // the middle of the label's bounds, in its superview
        bool kept = false;                        // followed by the setters (else measured at each read)
    };
    // The record, measured again when it is not followed or the text view changed since.
    const Placement& placement() {
        if (!placement_.kept || placement_.text != textLabel.get()) measurePlacement();
        return placement_;
    }
    // Reads the fields placement() reads, one in each stretch of 64 bytes or less, and gives a number
    // made of them: a loop of these reads over many labels, ahead of the work on them, lets their
    // memory reads overlap (the caller keeps the number, so the reads are not left out).
    std::uintptr_t readPlacement() const {
        const Placement& p = placement_;
        return static_cast<std::uintptr_t>(id) + isUnitLabel + emptied_ +
               reinterpret_cast<std::uintptr_t>(textLabel.get()) +
               reinterpret_cast<std::uintptr_t>(p.textLayer) + (p.toSuperview.tx != 0) +
               (p.textFrame.origin.x != 0) + (p.centre.x != 0) + p.kept;
    }

    void setFrame(const cg::Rect& frame) override;
    void setBounds(const cg::Rect& bounds) override;
    void setCenter(cg::Point center) override;
    void setTransform(const cg::AffineTransform& transform) override;
    void setAnchorPoint(cg::Point anchor);

    // The fields the pass reads besides the record, declared next to it so that a pass over thousands
    // of labels reaches few cache lines of each.
    std::int64_t id = 0;
    bool isUnitLabel = false;
    ui::LabelRef textLabel;

  private:
    bool emptied_ = false;
    Placement placement_;  // right after the fields above

    class TextView;
    void measurePlacement();

    // Removes every subview, then adds `view`, on the main queue.
    void replaceInnerViewWith(const ui::ViewRef& view);
    void applyFill(ui::Label& label) const;
};

using WyvoLabelRef = std::shared_ptr<WyvoLabel>;

// "&amp;" → "&".
std::string WyvoUnescapeAmpersands(std::string text);

}  // namespace wyvo
