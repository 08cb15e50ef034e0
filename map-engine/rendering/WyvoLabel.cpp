/*
 * Builds a label's inner view (a text view, an image view, or a web view showing a document read
 * from its uri) and swaps it in through steps queued on the main queue. It also keeps the
 * placement record that the visible-label pass reads. Construction goes through makeLabel and
 * updateValuesWithText. The load methods call the matching render method and then
 * replaceInnerViewWith, and remove empties the label in the same queued way. Each geometry setter
 * of the label, and of the TextView it makes, calls measurePlacement, so the record follows the
 * view without being measured at every read.
 */
#include "map-engine/rendering/WyvoLabel.hpp"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>
#include <utility>

#include "platform/foundation/DataLoader.hpp"
#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace wyvo {

namespace {

// A rotation by π/2 radians, built once; it turns inner views in boxes taller than wide.
const cg::AffineTransform kQuarterTurn = cg::AffineTransform::makeRotation(std::numbers::pi / 2);

// Decodes each sequence to check it: the lead byte gives the count of continuation bytes and their
// payload bits, and each continuation must be 10xxxxxx and adds six bits. E.g. C3 A9 gives 0x03,
// then (0x03 << 6) | 0x29 = 0xE9, which is accepted. Overlong forms fail (C0 80 decodes to 0,
// below kLeast[1] = 0x80), as do values past 0x10FFFF, surrogates, stray continuation bytes and
// invalid lead bytes.
bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must be below the size; a
        // sequence cut off by the end of the text fails here before anything past it is read.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The document behind a web label's uri as UTF-8 text: a web address (waiting at most the label's
// limit), a file:// URL or a file path. Nothing when it cannot be read.
std::optional<std::string> readDocument(const std::string& uri) {
    std::optional<std::string> bytes;
    if (startsWith(uri, "http://") || startsWith(uri, "https://")) {
        ns::HttpResponse response = ns::HttpTransport::get(uri, {}, WyvoLabel::kDocumentTimeoutSeconds);
        if (response.ok()) bytes = std::move(response.body);
    } else {
        bytes = ns::DataLoader::dataWithContentsOfURLOrFile(uri);
    }
    // A document that is not valid UTF-8 counts as unreadable, so renderWebLabel logs it and makes
    // no web view.
    if (bytes && !isValidUTF8(*bytes)) bytes.reset();
    return bytes;
}

std::string mainBundleURL() {
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    return ec ? std::string("file:///") : "file://" + here.string() + "/";
}

}  // namespace

// Replaces each "&amp;" in one left-to-right pass, and the search resumes after the entity just
// replaced. So "a&amp;amp;b" becomes "a&amp;b", not "a&b".
std::string WyvoUnescapeAmpersands(std::string text) {
    static constexpr std::string_view kEntity = "&amp;";
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kEntity); at != std::string::npos; at = text.find(kEntity, from)) {
        out.append(text, from, at - from);
        out.push_back('&');
        from = at + kEntity.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Making and copying ----------------------------------------------------------------------------------

namespace {
// The shared start of both initWithFrame overloads. make_shared lets weak_from_this and
// shared_from_this work on the label later; the queued steps, the text view's reporting and the
// web view's delegate use them.
std::shared_ptr<WyvoLabel> makeLabel(const cg::Rect& frame, std::int64_t id, std::vector<std::int64_t> mapIds,
                                     bool isUnitLabel) {
    auto label = std::make_shared<WyvoLabel>(frame);
    label->id = id;
    label->headsUp = true;
    label->scaleWithMap = false;
    label->rotateWithMap = false;
    label->isUnitLabel = isUnitLabel;
    label->mapIds = std::move(mapIds);
    return label;
}
}  // namespace

std::shared_ptr<WyvoLabel> WyvoLabel::initWithFrame(const cg::Rect& frame, std::int64_t id,
                                                    std::vector<std::int64_t> mapIds, std::optional<std::string> text,
                                                    std::shared_ptr<const cg::Image> image,
                                                    std::optional<std::string> uri, std::optional<std::string> svg,
                                                    std::optional<ui::Font> font, std::optional<double> rotation,
                                                    bool isUnitLabel) {
    // The text, image, uri, svg and rotation go through updateValuesWithText, so "&amp;" in the
    // text is unescaped here as well.
    auto label = makeLabel(frame, id, std::move(mapIds), isUnitLabel);
    label->updateValuesWithText(std::move(text), std::move(image), std::move(uri), std::move(svg), std::move(font),
                                rotation);
    return label;
}

std::shared_ptr<WyvoLabel> WyvoLabel::initWithFrame(const cg::Rect& frame, std::int64_t id,
                                                    std::vector<std::int64_t> mapIds, std::optional<std::string> text,
                                                    std::shared_ptr<const cg::Image> image,
                                                    std::optional<std::string> uri, std::optional<std::string> svg,
                                                    WyvoFontRef wyvoFont, std::optional<double> rotation,
                                                    bool isUnitLabel) {
    auto label = makeLabel(frame, id, std::move(mapIds), isUnitLabel);
    label->updateValuesWithText(std::move(text), std::move(image), std::move(uri), std::move(svg),
                                std::move(wyvoFont), rotation);
    return label;
}

// Passes the platform font only, so the new label has no font description even when the other has
// one. Its fitsLabelBox and inner views start off.
std::shared_ptr<WyvoLabel> WyvoLabel::initWithMapLabel(const WyvoLabel& other) {
    return initWithFrame(other.frame(), other.id, other.mapIds, other.text, other.image, other.uri, other.svg,
                         other.font, other.rotation, other.isUnitLabel);
}

std::shared_ptr<WyvoLabel> WyvoLabel::clone() const {
    auto copy = std::make_shared<WyvoLabel>();
    copy->id = id;
    copy->image = image;
    copy->text = text;
    copy->mapIds = mapIds;
    copy->uri = uri;
    copy->svg = svg;
    copy->font = font;
    // The font description is copied into a new object, so editing one label's description leaves
    // the other's alone; the image stays shared.
    copy->wyvoFont = wyvoFont ? std::make_shared<WyvoFont>(*wyvoFont) : nullptr;
    copy->rotation = rotation;
    copy->headsUp = headsUp;
    copy->rotateWithMap = rotateWithMap;
    copy->scaleWithMap = scaleWithMap;
    return copy;
}

void WyvoLabel::updateValuesWithText(std::optional<std::string> newText, std::shared_ptr<const cg::Image> newImage,
                                     std::optional<std::string> newUri, std::optional<std::string> newSvg,
                                     std::optional<ui::Font> newFont, std::optional<double> newRotation) {
    // An empty optional or a null image leaves that field as it was, so no field can be cleared
    // through this call.
    if (newText) text = WyvoUnescapeAmpersands(std::move(*newText));
    if (newImage) image = std::move(newImage);
    if (newUri) uri = std::move(newUri);
    if (newSvg) svg = std::move(newSvg);
    if (newFont) font = std::move(newFont);
    if (newRotation) rotation = newRotation;
}

void WyvoLabel::updateValuesWithText(std::optional<std::string> newText, std::shared_ptr<const cg::Image> newImage,
                                     std::optional<std::string> newUri, std::optional<std::string> newSvg,
                                     WyvoFontRef newWyvoFont, std::optional<double> newRotation) {
    // Passing an empty platform font leaves the label's font alone; here only wyvoFont changes,
    // and only when given.
    updateValuesWithText(std::move(newText), std::move(newImage), std::move(newUri), std::move(newSvg),
                         std::optional<ui::Font>{}, newRotation);
    if (newWyvoFont) wyvoFont = std::move(newWyvoFont);
}

ui::Font WyvoLabel::drawingFont() const {
    if (wyvoFont) return wyvoFont->fontOrSystemFont();
    if (font) return *font;
    return ui::Font::systemFontOfSize(17);
}

void WyvoLabel::applyFill(ui::Label& label) const {
    // Without a description, or with one that has no fill colour, the colour set earlier stays
    // (black for views made by renderTextLabel).
    if (!wyvoFont) return;
    if (auto colour = wyvoFont->fillColor()) label.setTextColor(*colour);
}

// The text view a label makes: a plain label view that tells its label when its geometry changes.
class WyvoLabel::TextView final : public ui::Label {
  public:
    // The owner is held weakly, so the view never keeps its label alive. A label not held by a
    // shared pointer gives an empty pointer and is never told of moves.
    TextView(const cg::Rect& frame, WyvoLabel& owner) : ui::Label(frame), owner_(owner.weak_from_this()) {}

    void setFrame(const cg::Rect& frame) override {
        ui::Label::setFrame(frame);
        // Each setter lets the base view change first, so that measurePlacement reads the new
        // geometry.
        moved();
    }
    void setBounds(const cg::Rect& bounds) override {
        ui::Label::setBounds(bounds);
        moved();
    }
    void setCenter(cg::Point center) override {
        ui::Label::setCenter(center);
        moved();
    }
    void setTransform(const cg::AffineTransform& transform) override {
        ui::Label::setTransform(transform);
        moved();
    }

    // Whether it tells this label (a label not held by a shared pointer is told nothing).
    bool reports(const WyvoLabel& label) const {
        const std::weak_ptr<const ui::View> other = label.weak_from_this();
        // Two weak pointers share an owner when neither orders before the other. This holds only
        // for the label that made this view, so the view reports to no other label.
        return !owner_.expired() && !owner_.owner_before(other) && !other.owner_before(owner_);
    }

  private:
    void moved() {
        // owner_ was taken from a WyvoLabel, so the cast returns to the type it came from. Once
        // the label is gone, nothing happens.
        if (auto owner = owner_.lock()) static_cast<WyvoLabel&>(*owner).measurePlacement();
    }
    std::weak_ptr<ui::View> owner_;
};

// Inner views ---------------------------------------------------------------------------------------

void WyvoLabel::replaceInnerViewWith(const ui::ViewRef& view) {
    // The emptied mark clears at once, before the queued steps run.
    emptied_ = false;
    const std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The loop runs over a copy of the subviews, because each removal changes the superview's
        // list.
        const auto subviews = self->subviews();
        for (const auto& subview : subviews) subview->removeFromSuperview();
    });
    // Queued after the removal step, so the new view goes into an empty label; a null view only
    // empties it. Both steps hold the label weakly and do nothing once it is gone, while the view
    // is held until it is added.
    ns::MainQueue::async([weakSelf, view] {
        if (auto self = weakSelf.lock(); self && view) self->addSubview(view);
    });
}

void WyvoLabel::loadTextLabel() {
    renderTextLabel();
    // With no text, renderTextLabel leaves textLabel as it was, so the previous text view (if any)
    // is added again.
    replaceInnerViewWith(textLabel);
}

void WyvoLabel::loadImageLabel() {
    renderImageLabel();
    // Without an image nothing is replaced, and the current inner views stay.
    if (imageLabel) replaceInnerViewWith(imageLabel);
}

void WyvoLabel::loadWebLabel(const Completion& completion) {
    renderWebLabel(completion);
}

void WyvoLabel::renderTextLabel() {
    if (!text) return;
    const cg::Rect b = bounds();
    auto view = std::make_shared<TextView>(cg::Rect::make(0, 0, b.size.width, b.size.height), *this);
    view->setText(*text);
    view->setTextColor(ui::Color::black());
    view->setTextAlignment(ui::TextAlignment::center);
    const ui::Font f = drawingFont();
    view->setFont(f);
    const cg::Size size = ui::sizeOfText(*text, f);
    // This setFrame already calls measurePlacement through TextView, but textLabel still holds the
    // old view at that point; the call at the end measures the new one.
    view->setFrame(cg::Rect::make(0, 0, size.width, size.height));
    const cg::Point origin = frame().origin;
    // The label takes the text's measured size and keeps its origin: a text measuring 80 × 21 at
    // origin (10, 10) gives the frame (10, 10, 80, 21).
    setFrame(cg::Rect::make(origin.x, origin.y, size.width, size.height));
    applyFill(*view);
    textLabel = view;
    measurePlacement();
}

void WyvoLabel::renderImageLabel() {
    if (!image) return;
    const cg::Rect b = bounds();
    auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, b.size.width, b.size.height));
    view->setImage(image);
    // The picture is scaled to fit the label's bounds with its proportions kept.
    view->setContentMode(ui::ContentMode::scaleAspectFit);
    imageLabel = view;
}

void WyvoLabel::renderWebLabel(const Completion& completion) {
    // With no uri nothing is loaded, and the completion still hears true.
    bool done = true;
    if (uri) {
        // The document is read synchronously, so a web address can block the caller for up to
        // kDocumentTimeoutSeconds.
        if (std::optional<std::string> document = readDocument(*uri)) {
            wk::WebViewConfiguration configuration;
            configuration.addUserScript(
                {std::string(kViewportScript), wk::UserScriptInjectionTime::atDocumentEnd, true});
            const cg::Rect b = bounds();
            auto view = std::make_shared<wk::WebView>(cg::Rect::make(0, 0, b.size.width, b.size.height),
                                                      std::move(configuration));
            view->setBackgroundColor(ui::Color::clear());
            view->setOpaque(false);
            view->setUserInteractionEnabled(false);
            // The document goes in as it is: nothing in it is read as a placeholder.
            std::string page(kCentringPage);
            page.replace(page.find("%@"), 2, *document);
            view->loadHTMLString(std::move(page), mainBundleURL());

            webLabel = view;
            // shared_from_this needs the label to be held by a shared pointer, as the
            // initWithFrame factories provide.
            view->setNavigationDelegate(std::static_pointer_cast<WyvoLabel>(shared_from_this()));
            replaceInnerViewWith(view);
            // A tall unit label fitted to its box shows the web view a quarter turn round.
            // rotatedTransform records the label's transform followed by that turn.
            if (b.size.width < b.size.height && isUnitLabel && fitsLabelBox) {
                view->setTransform(kQuarterTurn);
                rotatedTransform = cg::AffineTransform::concat(transform(), kQuarterTurn);
                isRotated = true;
            }
        } else {
            ns::log("WyvoLabel: no document at " + *uri + "; the label shows nothing");
            // The completion hears false; webLabel and the current inner views stay as they were.
            done = false;
        }
    }
    if (completion) completion(done);
}

// Nothing is done when a web label's page finishes loading.
void WyvoLabel::webViewDidFinishNavigation(wk::WebView& /*webView*/) {}

// E.g. viewBox="0 0 24 32" splits into "0", "0", "24", "32" and gives 24 × 32. A double space adds
// an empty part, making five, so nothing is returned. A text without the key gives one empty part,
// also nothing. Without a closing quote, the rest of the text is split.
std::optional<cg::Size> WyvoLabel::viewBoxSize(std::string_view svgText, bool anyWhitespace) {
    static constexpr std::string_view kKey = "viewBox=\"";
    std::string_view box;
    if (const std::size_t at = svgText.find(kKey); at != std::string_view::npos) {
        box = svgText.substr(at + kKey.size());
        if (const std::size_t quote = box.find('"'); quote != std::string_view::npos) box = box.substr(0, quote);
    }
    // Split as the platform splits: every separator ends a part, so runs of separators give empty parts.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // i runs one past the end, so the last part is pushed even though no separator follows it.
    for (std::size_t i = 0; i <= box.size(); ++i) {
        const bool end = i == box.size();
        const char c = end ? '\0' : box[i];
        const bool separator =
            !end && (anyWhitespace ? (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
                                   : c == ' ');
        if (end || separator) {
            parts.push_back(box.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 4) return std::nullopt;
    return cg::Size{ns::floatValue(parts[2]), ns::floatValue(parts[3])};
}

void WyvoLabel::extractViewBoxFromString(std::string_view /*ignored*/) {
    // Reads the label's own svg field and splits at any whitespace. No svg, or no usable view box,
    // gives 50 × 50.
    const cg::Size size = viewBoxSize(svg.value_or(""), true).value_or(cg::Size{50, 50});
    const std::weak_ptr<ui::View> weakSelf = weak_from_this();
    // The frame changes later on the main queue, keeping the origin; nothing happens if the label
    // is gone by then.
    ns::MainQueue::async([weakSelf, size] {
        if (auto self = weakSelf.lock()) {
            const cg::Point origin = self->frame().origin;
            self->setFrame(cg::Rect::make(origin.x, origin.y, size.width, size.height));
        }
    });
}

void WyvoLabel::remove() {
    // The mark is set at once, while the views go later. textLabel, imageLabel and webLabel keep
    // their views, so a later load can show them again.
    emptied_ = true;
    const std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        const auto subviews = self->subviews();
        for (const auto& subview : subviews) subview->removeFromSuperview();
    });
}

// Placement -------------------------------------------------------------------------------------------

void WyvoLabel::measurePlacement() {
    Placement& p = placement_;
    // From the bounds to the superview: to the anchor point, the transform about it, to the position.
    const cg::Rect b = bounds();
    const cg::Point a = anchorPoint(), position = center();
    // E.g. bounds (0, 0, 100, 40), anchor (0.5, 0.5), identity transform and centre (200, 300):
    // the first translation is (-50, -20), so the bounds' origin lands at (150, 280) and their
    // middle (50, 20) at (200, 300).
    p.toSuperview = cg::AffineTransform::concat(
        cg::AffineTransform::concat(cg::AffineTransform::makeTranslation(-(b.origin.x + a.x * b.size.width),
                                                                         -(b.origin.y + a.y * b.size.height)),
                                    transform()),
        cg::AffineTransform::makeTranslation(position.x, position.y));
    p.centre = p.toSuperview.apply(cg::Point{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    p.text = textLabel.get();
    p.textLayer = p.text ? p.text->layer().get() : nullptr;
    p.textFrame = p.text ? p.text->frame() : cg::Rect::zero();
    const auto* own = dynamic_cast<const TextView*>(p.text);
    // kept is true when there is no text view, or when it is the TextView this label made, which
    // reports its own moves. Any other text view leaves kept false, so placement() measures again
    // at every read.
    p.kept = !p.text || (own && own->reports(*this));
}

void WyvoLabel::setFrame(const cg::Rect& frame) {
    // Each setter lets the base class change the geometry, then refreshes the record.
    WyvoItemView::setFrame(frame);
    measurePlacement();
}

void WyvoLabel::setBounds(const cg::Rect& bounds) {
    WyvoItemView::setBounds(bounds);
    measurePlacement();
}

void WyvoLabel::setCenter(cg::Point center) {
    WyvoItemView::setCenter(center);
    measurePlacement();
}

void WyvoLabel::setTransform(const cg::AffineTransform& transform) {
    WyvoItemView::setTransform(transform);
    measurePlacement();
}

void WyvoLabel::setAnchorPoint(cg::Point anchor) {
    WyvoItemView::setAnchorPoint(anchor);
    measurePlacement();
}

// Fitting and refitting ---------------------------------------------------------------------------------

void WyvoLabel::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    const cg::Rect b = bounds();
    // The inner views fill the label's bounds before fitting. A web view is resized only in a unit
    // label; otherwise it keeps its frame.
    if (textLabel) textLabel->setFrame(b);
    if (imageLabel) imageLabel->setFrame(b);
    if (webLabel && isUnitLabel) webLabel->setFrame(b);
    // originalTransform keeps the label's transform as it is now. isRotated starts false and is
    // set again only for a tall fitted box.
    originalTransform = transform();
    isRotated = false;
    // In a box taller than wide, each inner view gets the swapped bounds and then a quarter turn.
    // Bounds of 40 × 120 give inner bounds of 120 × 40, which fill the box once turned.
    if (fitsLabelBox && b.size.width < b.size.height) {
        const cg::Rect swapped = cg::Rect::make(b.origin.x, b.origin.y, b.size.height, b.size.width);
        for (ui::View* inner : {static_cast<ui::View*>(textLabel.get()), static_cast<ui::View*>(imageLabel.get()),
                                isUnitLabel ? static_cast<ui::View*>(webLabel.get()) : nullptr}) {
            if (!inner) continue;
            inner->setBounds(swapped);
            inner->setTransform(kQuarterTurn);
        }
        rotatedTransform = cg::AffineTransform::concat(transform(), kQuarterTurn);
        isRotated = true;
    }
    WyvoItemView::willMoveToSuperview(newSuperview);
}

void WyvoLabel::contentScaleFactorChanged(double s, float m) {
    // Returns before any change when the zoom is zero, negative, infinite or NaN, or when there is
    // no text view.
    if (!std::isfinite(s) || !(s > 0) || !textLabel) return;
    std::optional<ui::Font> base;
    if (wyvoFont)
        base = wyvoFont->fontOrSystemFont();
    else
        base = font;
    // The base font follows the drawingFont rule. E.g. 17 points at s = 2 gives 8.5 points.
    const ui::Font scaled = base ? base->fontWithSize(static_cast<float>(base->pointSize()) / s)
                                 : ui::Font::systemFontOfSize(17 / s);
    const cg::Size size = ui::sizeOfText(textLabel->text(), scaled);
    const cg::Rect box = textLabel->frame();
    // The measured size is rounded up to whole points. In a turned view, its height is set against
    // the box's width and its width against the box's height. The text must also be no taller than
    // the label's bounds.
    const bool fits = std::ceil(static_cast<float>(isRotated ? size.height : size.width)) <= box.size.width &&
                      std::ceil(static_cast<float>(isRotated ? size.width : size.height)) <= box.size.height &&
                      size.height <= bounds().size.height;
    // At the maximum zoom m the text is shown even when it does not fit. The comparison is made in
    // float, so s must equal m after conversion.
    if (fits || static_cast<float>(s) == m) {
        // The layer draws at the screen scale times s (2 × 2 = 4 pixels per point at screen scale
        // 2 and zoom 2), matching the smaller font to the zoom.
        textLabel->layer()->setContentsScale(ui::Screen::main().scale() * s);
        textLabel->setFont(scaled);
        textLabel->setHidden(false);
    } else {
        textLabel->setHidden(true);
    }
    // The fill colour is applied again after every change, whether the text is shown or hidden.
    applyFill(*textLabel);
}

}  // namespace wyvo
