/*
 * Reads SVG text for maps and icons through the XML reader's element callbacks, then turns what it
 * kept into shapes. While reading, the attributes of svg, style, symbol, use and g elements go
 * into one dictionary per element name, style text becomes class rules, and each shape element
 * becomes a compact record whose kept attribute values live in one shared text buffer. At the end
 * of the svg element the use transform and the viewBox size are taken. A map parse then merges
 * custom map styles, builds shapes with class styles cached for that parse, and hands bounds,
 * shapes and styles to the completion handler. An icon parse merges custom icon styles, gives each
 * element a layer or class style and builds an icon view; each parse starts with cleanUp and keeps
 * its state in members until the next one.
 */
#include "map-engine/rendering/WyvoSVGParser.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "map-engine/rendering/Circle.hpp"
#include "map-engine/rendering/Ellipse.hpp"
#include "map-engine/rendering/Line.hpp"
#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/Polygon.hpp"
#include "map-engine/rendering/Polyline.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/SvgNumber.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

// The parts as the platform prints a list of texts.
std::string describeParts(const std::vector<std::string>& parts) {
    // Texts made only of letters, digits, "_", ".", "$" and "/" are printed bare and the rest
    // quoted: ["fill", "#FFF"] prints as "(", then fill, then "#FFF" in quotes, then ")" on four
    // lines; an empty text prints as two quotes.
    std::string out = "(\n";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        bool plain = !p.empty();
        for (unsigned char c : p)
            if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '/')) plain = false;
        out += "    ";
        out += plain ? p : "\"" + p + "\"";
        out += i + 1 < parts.size() ? ",\n" : "\n";
    }
    return out + ")";
}

// The property dictionary stored under `name`, or null when there is none (or the entry is no dictionary).
const ns::Dict* ruleNamed(const ns::Dict& styles, std::string_view name) {
    const ns::Value* v = styles.find(name);
    return v && v->isDict() ? v->asDict() : nullptr;
}

// The entries of the custom sheet under `key` that are dictionaries.
std::vector<ns::Dict> customEntries(const ns::Dict& customStyles, std::string_view key) {
    std::vector<ns::Dict> entries;
    for (const ns::Value& v : customStyles.getArray(key))
        if (const ns::Dict* d = v.asDict()) entries.push_back(*d);
    return entries;
}

// Sets every key of the entry but "layerName" in the class's property dictionary.
void mergeEntry(ns::Dict& styles, const std::string& className, const ns::Dict& entry) {
    // Dereferences the class's rule unchecked: both callers first make sure ruleNamed finds a
    // dictionary for className. Entry values replace properties of the same name.
    ns::Dict updated = *ruleNamed(styles, className);
    for (const auto& [key, value] : entry)
        if (key != "layerName") updated.set(key, value);
    styles.set(className, ns::Value(std::move(updated)));
}

std::optional<std::string> layerNameOf(const ns::Dict& entry) {
    const ns::Value* v = entry.find("layerName");
    // A present but empty name still counts as present; the icon merge skips it.
    if (!v) return std::nullopt;
    return v->stringValue();
}

}  // namespace

// Made on first use with the size known then, and dropped by cleanUp so each parse makes a new
// one; in the shown code it is first asked for after parse, so it takes that document's viewBox
// size.
WyvoIconStyleRef WyvoSVGParser::defaultStyles() {
    if (!defaultStyles_) {
        defaultStyles_ = std::make_shared<WyvoIconStyle>();
        defaultStyles_->width = static_cast<double>(width_);
        defaultStyles_->height = static_cast<double>(height_);
    }
    return defaultStyles_;
}

std::optional<ns::Dict> WyvoSVGParser::stringToDictionary(std::string_view text) {
    // Empty or blank text gives nothing; any other text gives a dictionary, possibly empty.
    if (ns::replaceAll(text, " ", "").empty()) return std::nullopt;
    ns::Dict result;
    std::string className;
    ns::Dict properties;
    // Rules are cut at "}.": ".a{fill:#FFF}.b{stroke:red}" gives ".a{fill:#FFF" and
    // "b{stroke:red}", which after adding "}" and removing the first "." yield a with fill #FFF
    // and b with stroke red.
    for (std::string piece : ns::split(text, "}.")) {
        piece += "}";
        if (!piece.empty() && piece[0] == '.') piece.erase(0, 1);
        for (const std::string& part : ns::split(piece, "{")) {
            if (part.empty()) continue;
            if (part.find('}') == std::string::npos) {
                className = part;
                continue;
            }
            // Nothing is trimmed: "fill: #FFF" stores the key "fill" with the value " #FFF", and a
            // declaration with more than one colon, such as "a:b:c", is logged and dropped.
            for (const std::string& declaration : ns::split(ns::replaceAll(part, "}", ""), ";")) {
                if (declaration.empty()) continue;
                const std::vector<std::string> pair = ns::split(declaration, ":");
                if (pair.size() == 2)
                    properties.set(pair[0], ns::Value(pair[1]));
                else
                    ns::log("Data issue stringToDictionary: " + describeParts(pair));
            }
        }
        // A class is stored only once it has properties; a class with none leaves its name to be
        // replaced by the next piece's class.
        if (!className.empty() && !properties.empty()) {
            if (className.find(' ') != std::string::npos)
                ns::log("Wyvo SDK: style class name contains a space: \"" + className +
                        "\" (write each rule right after the previous one's \"}\")");
            result.set(className, ns::Value(properties));
            properties.clear();
            className.clear();
        }
    }
    return result;
}

void WyvoSVGParser::mergeCustomMapStyles(ns::Dict& styles, const ns::Dict& customStyles) {
    // Each "mapStyle" entry with a layerName goes into every class whose name equals it ignoring
    // case and holds a rule; no class is created for a name that matches none.
    for (const ns::Dict& entry : customEntries(customStyles, "mapStyle")) {
        const auto layerName = layerNameOf(entry);
        if (!layerName) continue;
        const std::string wanted = ns::lowercase(*layerName);
        for (const std::string& className : styles.keys())
            if (ns::lowercase(className) == wanted && ruleNamed(styles, className))
                mergeEntry(styles, className, entry);
    }
}

void WyvoSVGParser::mergeCustomIconStyles(ns::Dict& styles, WyvoIconStyle& defaultStyles,
                                          const ns::Dict& customStyles, std::string_view type) {
    // "amenity" reads the "amenityStyle" entries; every other type reads "pathTypeStyle".
    const std::string_view key = type == "amenity" ? "amenityStyle" : "pathTypeStyle";
    for (const ns::Dict& entry : customEntries(customStyles, key)) {
        if (const auto layerName = layerNameOf(entry)) {
            if (layerName->empty()) continue;
            const std::string wanted = ns::lowercase(*layerName);
            bool merged = false;
            // Only the first class that matches ignoring case, in keys() order, takes the entry;
            // with no match, a new class named capitalized(layerName) gets every key of the entry
            // but layerName.
            for (const std::string& className : styles.keys()) {
                if (ns::lowercase(className) == wanted && ruleNamed(styles, className)) {
                    mergeEntry(styles, className, entry);
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                ns::Dict properties;
                for (const auto& [k, v] : entry)
                    if (k != "layerName") properties.set(k, v);
                styles.set(ns::capitalized(*layerName), ns::Value(std::move(properties)));
            }
            continue;
        }
        // An entry without layerName can set the default icon size: only its first key, in the
        // dictionary's order, is looked at, so {"width": 24} sets the width to 24 and any other
        // first key is ignored.
        if (entry.empty()) continue;
        const auto& [firstKey, value] = *entry.begin();
        if (firstKey == "width")
            defaultStyles.width = static_cast<double>(value.floatValue());
        else if (firstKey == "height")
            defaultStyles.height = static_cast<double>(value.floatValue());
    }
}

WyvoSVGParser::IconElementStyle WyvoSVGParser::deriveIconElementStyle(const std::string& elementClass,
                                                                      const ns::Dict& styles,
                                                                      WyvoIconStyle& defaultStyles,
                                                                      ns::Dict& allStyles) {
    // Each slot pairs the two spellings of a layer class with the WyvoIconStyle member and setter
    // that hold its style.
    struct LayerSlot {
        const char* upper;
        const char* lower;
        WyvoStyleRef WyvoIconStyle::*field;
        void (WyvoIconStyle::*store)(WyvoStyleRef);
    };
    static const LayerSlot slots[] = {
        {"Foreground", "foreground", &WyvoIconStyle::foregroundStyle, &WyvoIconStyle::setStyleForeground},
        {"Middleground", "middleground", &WyvoIconStyle::middlegroundStyle,
         &WyvoIconStyle::setStyleMiddleground},
        {"Background", "background", &WyvoIconStyle::backgroundStyle, &WyvoIconStyle::setStyleBackground},
    };

    for (const LayerSlot& slot : slots) {
        const WyvoStyleRef& current = defaultStyles.*slot.field;
        // A slot keeps a style that has a fill or stroke colour; one with neither is built again
        // from the class rule on every call, the capitalised spelling found first, or set to a
        // default WyvoStyle when the sheet has neither.
        if (current && (current->hasFillColor() || current->hasStrokeColor())) continue;
        const ns::Dict* rule = ruleNamed(styles, slot.upper);
        if (!rule) rule = ruleNamed(styles, slot.lower);
        WyvoStyleRef style =
            rule ? Shape::makeStyleFrom(*rule, true, std::string(), nullptr) : std::make_shared<WyvoStyle>();
        (defaultStyles.*slot.store)(std::move(style));
    }

    // Rebuilt on every call with lower-cased class names, so the element's own class below is
    // found whatever its case.
    allStyles.clear();
    for (const auto& [name, value] : styles) allStyles.set(ns::lowercase(name), value);

    IconElementStyle result{nullptr, "SVGIcon"};
    // Class "Middleground" lowers to "middleground" and takes that slot's style under the name
    // "SVGIcon"; no class gives a black fill with a clear 1-width stroke; any other class is
    // "SVGIconCustom", styled by its lower-cased rule or, without one, a plain black fill.
    const std::string lower = ns::lowercase(elementClass);
    for (const LayerSlot& slot : slots) {
        if (lower == slot.lower) {
            result.style = defaultStyles.*slot.field;
            return result;
        }
    }
    if (lower.empty()) {
        result.style = std::make_shared<WyvoStyle>();
        result.style->setLineWidth(1);
        result.style->setStrokeColor(ui::Color::clear());
        result.style->setFillColor(ui::Color::black());
        return result;
    }
    result.elementClassName = "SVGIconCustom";
    if (const ns::Dict* rule = ruleNamed(allStyles, lower)) {
        result.style = Shape::makeStyleFrom(*rule, true, std::string(), nullptr);
    } else {
        result.style = std::make_shared<WyvoStyle>();
        result.style->setFillColor(ui::Color::black());
    }
    return result;
}

// Reading map and icon SVGs ------------------------------------------------------------------------------

namespace {

// Whitespace and line breaks, the separators of a rectangle's matrix numbers.
bool isMatrixSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> splitNonEmpty(std::string_view text, bool (*isSeparator)(char)) {
    // Runs of separators give no empty parts: with commas and whitespace as separators, "0,  0
    // 800,600" gives "0", "0", "800" and "600".
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start) parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// ns::intValue(text); up to nine plain digits (every id of a map) are added up directly.
int idValue(std::string_view text) {
    // Nine digits at most keep the sum within int, since 999,999,999 is below 2,147,483,647;
    // "0042" gives 42 here, while signs, other characters and longer texts go to ns::intValue.
    if (text.empty() || text.size() > 9) return ns::intValue(text);
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return ns::intValue(text);
        value = value * 10 + (c - '0');
    }
    return value;
}

// A text already known to be as long as the literal equals it: a comparison of fixed length, which the
// compiler makes in a few instructions.
template <std::size_t N>
bool same(std::string_view text, const char (&literal)[N]) {
    // Compares N − 1 bytes, the literal without its terminating zero; the caller must already know
    // text has exactly that length, as the switches on size below ensure.
    return std::memcmp(text.data(), literal, N - 1) == 0;
}

void mergeAttributes(ns::Dict& into, ns::XmlAttributeViews attributes) {
    // All elements of one name share the dictionary, each attribute set under its own name.
    for (const auto& [name, value] : attributes) into.set(std::string(name), ns::Value(std::string(value)));
}

// The style text's classes merged in, when it has any.
void mergeStyleText(ns::Dict& into, const std::optional<std::string>& text) {
    if (!text) return;
    if (auto parsed = WyvoSVGParser::stringToDictionary(*text)) into.merge(*parsed);
}

}  // namespace

WyvoSVGParser::ElementKind WyvoSVGParser::shapeKindOf(std::string_view name) {
    // Switching on length first leaves at most two fixed-length compares per name; names of other
    // lengths, or unknown ones such as "text", give none.
    switch (name.size()) {
        case 4:
            if (same(name, "path")) return ElementKind::path;
            if (same(name, "rect")) return ElementKind::rect;
            if (same(name, "line")) return ElementKind::line;
            return ElementKind::none;
        case 6:
            return same(name, "circle") ? ElementKind::circle : ElementKind::none;
        case 7:
            if (same(name, "polygon")) return ElementKind::polygon;
            if (same(name, "ellipse")) return ElementKind::ellipse;
            return ElementKind::none;
        case 8:
            return same(name, "polyline") ? ElementKind::polyline : ElementKind::none;
        default:
            return ElementKind::none;
    }
}

std::optional<WyvoSVGParser::Attribute> WyvoSVGParser::attributeNamed(std::string_view text) {
    // By length first: most attributes of a map are one of the kept names, and all others are told apart
    // by their length or one comparison.
    switch (text.size()) {
        case 1:
            switch (text[0]) {
                case 'd':
                    return Attribute::d;
                case 'x':
                    return Attribute::x;
                case 'y':
                    return Attribute::y;
                case 'r':
                    return Attribute::r;
                default:
                    return std::nullopt;
            }
        case 2:
            if (same(text, "cx")) return Attribute::cx;
            if (same(text, "cy")) return Attribute::cy;
            if (same(text, "rx")) return Attribute::rx;
            if (same(text, "ry")) return Attribute::ry;
            if (same(text, "x1")) return Attribute::x1;
            if (same(text, "y1")) return Attribute::y1;
            if (same(text, "x2")) return Attribute::x2;
            if (same(text, "y2")) return Attribute::y2;
            return std::nullopt;
        case 5:
            if (same(text, "class")) return Attribute::klass;
            if (same(text, "width")) return Attribute::width;
            return std::nullopt;
        case 6:
            if (same(text, "points")) return Attribute::points;
            if (same(text, "height")) return Attribute::height;
            return std::nullopt;
        case 9:
            if (same(text, "transform")) return Attribute::transform;
            if (same(text, "data-unit")) return Attribute::dataUnit;
            if (same(text, "data-lbox")) return Attribute::dataLbox;
            return std::nullopt;
        case 13:
            if (same(text, "waypoint-unit")) return Attribute::waypointUnit;
            if (same(text, "waypoint-lbox")) return Attribute::waypointLbox;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void WyvoSVGParser::addRecord(ElementKind kind, ns::XmlAttributeViews attributes) {
    ElementRecord record;
    record.kind = kind;
    // The record keeps only where its run of attributes starts and how long it is; each kept value
    // is appended to recordText_, with its start offset and name in recordAttributes_.
    record.first = recordAttributes_.size();
    for (const auto& [key, value] : attributes) {
        const std::optional<Attribute> name = attributeNamed(key);
        // XML allows no attribute twice, so an element has at most one of each.
        if (!name) continue;
        // For <rect x="10" y="5" class="a">, read in that order while recordText_ holds 100
        // characters, the entries are (100, x), (102, y) and (103, klass), and the text gains
        // "105a".
        recordAttributes_.push_back({recordText_.size(), *name});
        recordText_ += value;
        ++record.count;
    }
    elements_.push_back(record);
}

std::string_view WyvoSVGParser::get(const ElementRecord& record, Attribute name) const {
    // A value ends where the next stored attribute begins, or at the end of the text: in the
    // example above, y's slice runs from 102 to 103 and is "5". This holds across records because
    // records are appended one after another. An attribute not stored gives an empty view; every
    // view points into recordText_ and lasts only until that text changes.
    for (std::size_t i = record.first; i < record.first + record.count; ++i) {
        if (recordAttributes_[i].name != name) continue;
        const std::size_t start = recordAttributes_[i].offset;
        const std::size_t end =
            i + 1 < recordAttributes_.size() ? recordAttributes_[i + 1].offset : recordText_.size();
        return std::string_view(recordText_).substr(start, end - start);
    }
    return {};
}

double WyvoSVGParser::number(const ElementRecord& record, Attribute name) const {
    // A missing attribute passes an empty text to svgFloatValue.
    return svgFloatValue(get(record, name));
}

// The text a line's point list is made from: "x1,y1 x2,y2".
std::string WyvoSVGParser::linePoints(const ElementRecord& record) const {
    // x1="0" y1="0" x2="10" y2="5" gives "0,0 10,5", which formatSVGPoints turns into the origin
    // (0, 0) and the offset (10, 5).
    std::string text;
    text.append(get(record, Attribute::x1)).append(",").append(get(record, Attribute::y1));
    text.append(" ").append(get(record, Attribute::x2)).append(",").append(get(record, Attribute::y2));
    return text;
}

// A map shape's id lists.
ns::Dict WyvoSVGParser::mapMeta(const ElementRecord& record) const {
    struct MetaKey {
        const char* text;
        Attribute name;
    };
    static constexpr MetaKey kMetaKeys[] = {{"data-unit", Attribute::dataUnit},
                                            {"waypoint-unit", Attribute::waypointUnit},
                                            {"data-lbox", Attribute::dataLbox},
                                            {"waypoint-lbox", Attribute::waypointLbox}};
    std::string_view texts[std::size(kMetaKeys)];
    std::size_t count = 0;
    // Fetched first, so the number of present lists is known before the dictionary is made.
    for (std::size_t i = 0; i < std::size(kMetaKeys); ++i) {
        texts[i] = get(record, kMetaKeys[i].name);
        if (!texts[i].empty()) ++count;
    }
    ns::Dict meta;
    if (count == 0) return meta;
    meta.reserve(count);  // held as long as the shape: no room to spare
    // data-unit="12, 15" is stored as the numbers [12, 15].
    for (std::size_t i = 0; i < std::size(kMetaKeys); ++i)
        if (!texts[i].empty())
            meta.set(kMetaKeys[i].text, ns::Value(WyvoSVGParser::stringToArrayOfNumbers(texts[i])));
    return meta;
}

ns::Array WyvoSVGParser::stringToArrayOfNumbers(std::string_view text) {
    // The text without its spaces, cut at every comma (an empty text is one empty part).
    std::string compact;
    std::string_view all = text;
    // Copies only when there is a space to drop; otherwise the text is cut in place.
    if (text.find(' ') != std::string_view::npos) {
        compact.reserve(text.size());
        for (const char c : text)
            if (c != ' ') compact.push_back(c);
        all = compact;
    }
    ns::Array numbers;
    // There is always one number more than there are commas: "12,,15" gives three, the middle one
    // from an empty text.
    numbers.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), ',')) + 1);
    for (std::size_t start = 0;;) {
        const std::size_t comma = all.find(',', start);
        numbers.emplace_back(
            idValue(all.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return numbers;
}

PointList WyvoSVGParser::formatSVGPoints(std::string_view text, bool isPolygon) {
    PointList points;
    if (text.empty()) {
        ns::log("Invalid points array");
        return points;
    }
    float x0 = 0, y0 = 0;
    bool lastRepeatsFirst = false;
    // Parts are separated by single spaces; within a part, the first two comma-separated items count.
    std::size_t start = 0;
    // Runs while start ≤ size so a last part without a trailing space is still read; start = size
    // + 1 ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        start = end + 1;
        // Double spaces give empty parts, which are skipped; a part without a comma, such as "10"
        // in "10 20", is skipped as well, so numbers separated only by spaces give no points.
        if (part.empty()) continue;
        const std::size_t comma = part.find(',');
        if (comma == std::string_view::npos) continue;  // fewer than two items
        const std::string_view rest = part.substr(comma + 1);
        const float x = svgFloatValue(part.substr(0, comma)),
                    y = svgFloatValue(rest.substr(0, rest.find(',')));
        if (points.empty()) {
            // The first part with two numbers is the origin, wherever it stands.
            x0 = x;
            y0 = y;
            points.emplace_back(Shape::sixDecimals(x0), Shape::sixDecimals(y0));
            continue;
        }
        // "10,20 30,20 30,40 10,20" gives the origin (10, 20) and the offsets (20, 0), (20, 20)
        // and (0, 0), each passed through Shape::sixDecimals; for a polygon the last one is then
        // dropped.
        const float dx = x - x0, dy = y - y0;
        points.emplace_back(Shape::sixDecimals(dx), Shape::sixDecimals(dy));
        // Only the last kept point is tested; a list whose only point is the origin never counts
        // as closed.
        lastRepeatsFirst = x == x0 && y == y0;
    }
    // A polygon closes itself: the closing repeat of its first point is left out.
    if (isPolygon && lastRepeatsFirst) points.pop_back();
    return points;
}

cg::AffineTransform WyvoSVGParser::getTransfromWithString(std::string_view text) {
    // Cleared first, so an empty text leaves no numbers behind from the previous call.
    transformationArray_.clear();
    if (text.empty()) return cg::AffineTransform::identity();
    // Every "matrix", "(" and ")" is removed and the rest split on single spaces: "matrix(1 0 0 1
    // 5 5)" gives six numbers, while comma-separated numbers stay one part. Any text with fewer
    // than six parts gives the identity, and numbers past the sixth stay in the array unused.
    std::string numbers = ns::replaceAll(text, "matrix", "");
    numbers = ns::replaceAll(numbers, "(", "");
    numbers = ns::replaceAll(numbers, ")", "");
    for (const std::string& part : ns::split(numbers, " "))
        if (!part.empty()) transformationArray_.push_back(ns::floatValue(part));
    if (transformationArray_.size() < 6) return cg::AffineTransform::identity();
    const auto& t = transformationArray_;
    return cg::AffineTransform::make(t[0], t[1], t[2], t[3], t[4], t[5]);
}

// Clears what one parse gathers; width_, height_ and the custom style sheet are left alone, so a
// document without a usable viewBox keeps the previous size.
void WyvoSVGParser::cleanUp() {
    elements_.clear();
    recordAttributes_.clear();
    recordText_.clear();
    svgs_.clear();
    uses_.clear();
    transformationArray_.clear();
    styles_ = ns::Dict();
    symbols_.clear();
    gs_.clear();
    currentElementValue_.reset();
    arrayOfShapes_.clear();
    defaultStyles_.reset();
    allStyles_ = ns::Dict();
    transformationMatrix_ = cg::AffineTransform::identity();
    parserError_.reset();
}

bool WyvoSVGParser::parse(std::string_view svg) {
    // The reader calls didStartElement, foundCharacters and didEndElement on this parser as it
    // reads; on failure its error is kept for the caller to report.
    ns::XmlReader reader(svg);
    if (reader.parse(*this)) return true;
    parserError_ = reader.error().toError();
    return false;
}

void WyvoSVGParser::didStartElement(std::string_view name, ns::XmlAttributeViews attributes) {
    // Elements not named in this chain, such as defs or text, leave nothing behind when they
    // start.
    if (name == "svg") {
        mergeAttributes(svgs_, attributes);
    } else if (name == "style") {
        mergeAttributes(styles_, attributes);
    } else if (name == "symbol") {
        mergeAttributes(symbols_, attributes);
    } else if (const ElementKind kind = shapeKindOf(name); kind != ElementKind::none) {
        addRecord(kind, attributes);
    } else if (name == "use") {
        mergeAttributes(uses_, attributes);
    } else if (name == "g") {
        mergeAttributes(gs_, attributes);
    }
}

void WyvoSVGParser::foundCharacters(std::string_view characters) {
    // Newlines and tabs are dropped, spaces and carriage returns kept, and text from successive
    // calls is joined until the next element end clears it: "\n\t.a{fill:red}\n" is kept as
    // ".a{fill:red}".
    std::string kept;
    kept.reserve(characters.size());
    for (const char c : characters)
        if (c != '\n' && c != '\t') kept.push_back(c);
    if (kept.empty()) return;
    if (currentElementValue_)
        currentElementValue_->append(kept);
    else
        currentElementValue_ = std::move(kept);
}

void WyvoSVGParser::didEndElement(std::string_view name) {
    if (name == "svg") {
        // Text that reaches the end of svg is read as class rules into svgs_ before the transform
        // and size are taken.
        if (currentElementValue_ && !currentElementValue_->empty())
            mergeStyleText(svgs_, currentElementValue_);
        finishDocument();
        return;  // the collected text is kept
    }
    // The style element's own attributes, such as type, sit beside the class rules in styles_ as
    // plain texts; ruleNamed passes over them because they are no dictionaries.
    if (name == "style") {
        if (currentElementValue_ && !currentElementValue_->empty())
            mergeStyleText(styles_, currentElementValue_);
    } else if (name == "symbol") {
        mergeStyleText(symbols_, currentElementValue_);
    } else if (shapeKindOf(name) != ElementKind::none) {
        // Style text inside a shape element is a record of its own, which builds no shape.
        if (currentElementValue_ && stringToDictionary(*currentElementValue_)) elements_.push_back({});
    } else if (name == "use") {
        mergeStyleText(uses_, currentElementValue_);
    } else if (name == "g") {
        mergeStyleText(gs_, currentElementValue_);
    } else {
        // Ends of other elements, such as defs or title, are only logged.
        ns::log("Something else: " + std::string(name));
    }
    // Cleared after every element end but svg's, so text of one element does not carry into the
    // next.
    currentElementValue_.reset();
}

void WyvoSVGParser::finishDocument() {
    // All use elements share one dictionary; its transform is read lower-cased, so "MATRIX(" is
    // taken as well.
    transformationMatrix_ = getTransfromWithString(ns::lowercase(uses_.getString("transform")));

    // The size: four numbers separated by whitespace and/or commas; anything else keeps the size.
    const std::vector<std::string> parts =
        splitNonEmpty(svgs_.getString("viewBox"), [](char c) { return c == ',' || isMatrixSeparator(c); });
    if (parts.size() != 4) return;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        if (ns::parseFloatPrefix(parts[i], v[i]) != parts[i].size()) return;
    }
    // The size is the third number less the first and the fourth less the second: "0 0 800 600"
    // gives 800 × 600 and "10 10 800 600" gives 790 × 590. A part with trailing text such as
    // "600px", or a NaN or infinite difference, keeps the size.
    const float w = v[2] - v[0], h = v[3] - v[1];
    if (!std::isfinite(w) || !std::isfinite(h)) return;
    width_ = w;
    height_ = h;
}

// Map shapes --------------------------------------------------------------------------------------------

const Shape::ClassStyle& WyvoSVGParser::classStyle(const std::string& className, bool closed) const {
    // Built once per class and kind, with open and closed kept apart; the closed one has
    // closePath(true) set on its style. The cache lives only within gatherShapeDataInContext,
    // which empties it before and after.
    ClassStyles& entry = classStyles_[className];
    std::optional<Shape::ClassStyle>& wanted = closed ? entry.closed : entry.open;
    if (!wanted) {
        wanted = Shape::makeClassStyle(styles_, className);
        if (closed) wanted->style->closePath(true);
    }
    return *wanted;
}

std::vector<ShapeRef> WyvoSVGParser::gatherShapeDataInContext(
    const std::vector<ElementRecord>& elements) const {
    classStyles_.clear();  // the sheet may have changed since the last parse
    std::vector<ShapeRef> shapes;
    shapes.reserve(elements.size());
    for (const ElementRecord& record : elements) {
        ShapeRef shape;
        switch (record.kind) {
            case ElementKind::path:
                shape = gatherPath(record);
                break;
            case ElementKind::polygon:
                shape = gatherPolygon(record);
                break;
            case ElementKind::circle:
                shape = gatherCircle(record);
                break;
            case ElementKind::ellipse:
                shape = gatherEllipse(record);
                break;
            case ElementKind::polyline:
                shape = gatherPolyline(record);
                break;
            case ElementKind::rect:
                shape = gatherRect(record);
                break;
            case ElementKind::line:
                shape = gatherLine(record);
                break;
            case ElementKind::none:
                break;
        }
        if (shape) shapes.push_back(std::move(shape));
    }
    classStyles_.clear();
    return shapes;
}

ShapeRef WyvoSVGParser::gatherPolygon(const ElementRecord& record) const {
    auto shape = std::make_shared<Polygon>(ns::Value(), "polygon", std::string(get(record, Attribute::klass)),
                                           mapMeta(record), nullptr,
                                           formatSVGPoints(get(record, Attribute::points), true), true);
    // The use element's transform is given before createShape.
    if (hasTransformationMatrix()) shape->setTransformationMatrix(transformationMatrix_);
    shape->createShape();
    shape->createSVGStyleFrom(classStyle(shape->className, true));
    return shape;
}

ShapeRef WyvoSVGParser::gatherRect(const ElementRecord& record) const {
    auto shape = std::make_shared<Rectangle>(ns::Value(), "rect", std::string(get(record, Attribute::klass)),
                                             mapMeta(record), nullptr, number(record, Attribute::x),
                                             number(record, Attribute::y), number(record, Attribute::width),
                                             number(record, Attribute::height), true);
    // The rect's own transform attribute is stored as text before createShape; when it holds
    // "matrix(", its first six whitespace-separated numbers, as in "matrix(0 1 -1 0 100 50)",
    // become the affine transform after createShape. Fewer than six parts set no affine transform.
    const std::string_view transform = get(record, Attribute::transform);
    if (!transform.empty()) {
        shape->setTransformShapeStr(std::string(transform));
        shape->createShape();
        if (transform.find("matrix(") != std::string::npos) {
            const std::string numbers = ns::replaceAll(ns::replaceAll(transform, "matrix(", ""), ")", "");
            // Empty parts (double spaces, a leading space) do not count.
            const std::vector<std::string> parts = splitNonEmpty(numbers, isMatrixSeparator);
            if (parts.size() >= 6) {
                float m[6];
                for (int i = 0; i < 6; ++i) m[i] = ns::floatValue(parts[static_cast<std::size_t>(i)]);
                shape->setAffineTransform(cg::AffineTransform::make(m[0], m[1], m[2], m[3], m[4], m[5]));
            }
        }
    } else {
        shape->createShape();
    }
    shape->createSVGStyleFrom(classStyle(shape->className, true));
    return shape;
}

ShapeRef WyvoSVGParser::gatherPath(const ElementRecord& record) const {
    auto shape =
        std::make_shared<Path>(ns::Value(), "path", std::string(get(record, Attribute::klass)),
                               mapMeta(record), nullptr, std::string(get(record, Attribute::d)), true);
    shape->createShape();
    // Paths, lines, circles and ellipses take the open class style; polygons, rects and polylines
    // take the closed one.
    shape->createSVGStyleFrom(classStyle(shape->className, false));
    return shape;
}

ShapeRef WyvoSVGParser::gatherPolyline(const ElementRecord& record) const {
    auto shape = std::make_shared<Polyline>(
        ns::Value(), "polyline", std::string(get(record, Attribute::klass)), mapMeta(record), nullptr,
        formatSVGPoints(get(record, Attribute::points), false), true);
    shape->createShape();
    shape->createSVGStyleFrom(classStyle(shape->className, true));
    return shape;
}

ShapeRef WyvoSVGParser::gatherLine(const ElementRecord& record) const {
    auto shape =
        std::make_shared<Line>(ns::Value(), "line", std::string(get(record, Attribute::klass)),
                               mapMeta(record), nullptr, formatSVGPoints(linePoints(record), false), true);
    shape->createShape();
    shape->createSVGStyleFrom(classStyle(shape->className, false));
    return shape;
}

ShapeRef WyvoSVGParser::gatherCircle(const ElementRecord& record) const {
    auto shape = std::make_shared<Circle>(ns::Value(), "circle", std::string(get(record, Attribute::klass)),
                                          mapMeta(record), nullptr, number(record, Attribute::cx),
                                          number(record, Attribute::cy), number(record, Attribute::r), true);
    shape->createShape();
    shape->createSVGStyleFrom(classStyle(shape->className, false));
    return shape;
}

ShapeRef WyvoSVGParser::gatherEllipse(const ElementRecord& record) const {
    // The radii are doubled into width and height: rx 5 and ry 3 give 10 × 6.
    auto shape = std::make_shared<Ellipse>(ns::Value(), "ellipse", std::string(get(record, Attribute::klass)),
                                           mapMeta(record), nullptr, number(record, Attribute::cx),
                                           number(record, Attribute::cy), 2 * number(record, Attribute::rx),
                                           2 * number(record, Attribute::ry), true);
    shape->createShape();
    shape->createSVGStyleFrom(classStyle(shape->className, false));
    return shape;
}

void WyvoSVGParser::parseMapWithSVG(std::string_view svg, const MapCompletionHandler& completionHandler) {
    cleanUp();
    parseIcon_ = false;
    // On a read error the error is logged, and the handler, when there is one, gets a zero rect,
    // no shapes, no styles and the error.
    if (!parse(svg)) {
        ns::log("Wyvo SDK: cannot read the SVG map: " + parserError_->description);
        if (completionHandler) completionHandler(cg::Rect::zero(), std::nullopt, std::nullopt, parserError_);
        return;
    }
    // Custom map styles change styles_ before any shape takes a class style from it.
    if (customStyles_) mergeCustomMapStyles(styles_, *customStyles_);
    shapeArrayLoading_ = gatherShapeDataInContext(elements_);
    // The records have served; the shapes hold all they need.
    std::vector<ElementRecord>().swap(elements_);
    std::vector<RecordAttribute>().swap(recordAttributes_);
    std::string().swap(recordText_);
    std::vector<ShapeRef> shapes = std::move(shapeArrayLoading_);
    // A moved-from vector is valid but unspecified; clear() puts it in a known empty state.
    shapeArrayLoading_.clear();
    // The handler is called before this method returns, with the bounds (0, 0, width_, height_),
    // the shapes and the merged sheet.
    if (completionHandler)
        completionHandler(cg::Rect::make(0, 0, width_, height_), std::move(shapes), styles_, std::nullopt);
}

// Icons -------------------------------------------------------------------------------------------------

std::shared_ptr<WyvoIconView> WyvoSVGParser::parseIconWithSVG(std::string_view svg, std::string_view type) {
    cleanUp();
    parseIcon_ = true;
    // A read error gives nullptr, with nothing logged.
    if (!parse(svg)) return nullptr;
    // The default styles are made here or, without custom styles, in convertToIcon; either way
    // after parse, so they start from the viewBox size before any custom width or height entry
    // changes it.
    if (customStyles_) mergeCustomIconStyles(styles_, *defaultStyles(), *customStyles_, type);
    convertToIcon();
    // weak_from_this().lock() gives the icon this parser when a shared_ptr owns it, and null
    // otherwise.
    auto icon = std::make_shared<WyvoIconView>(cg::Rect::make(0, 0, width_, height_), weak_from_this().lock(),
                                               arrayOfShapes_);
    icon->setBackgroundColor(ui::Color::clear());
    return icon;
}

void WyvoSVGParser::convertToIcon() {
    // For each record the style and class name are reset, derived into members and then read by
    // gatherIconShape, so their order must stay as it is.
    arrayOfShapes_.clear();
    for (const ElementRecord& record : elements_) {
        setThisStyle_.reset();
        elementClassNameString_ = "SVGIcon";
        IconElementStyle derived = deriveIconElementStyle(std::string(get(record, Attribute::klass)), styles_,
                                                          *defaultStyles(), allStyles_);
        setThisStyle_ = std::move(derived.style);
        elementClassNameString_ = std::move(derived.elementClassName);
        if (ShapeRef shape = gatherIconShape(record)) arrayOfShapes_.push_back(std::move(shape));
    }
}

ShapeRef WyvoSVGParser::gatherIconShape(const ElementRecord& record) const {
    const ElementKind kind = record.kind;
    ns::Dict meta;
    // The element's class goes into meta as "iconLayer"; the shape's own class name is "SVGIcon"
    // or "SVGIconCustom", as set by convertToIcon.
    if (const std::string_view cls = get(record, Attribute::klass); !cls.empty())
        meta.set("iconLayer", ns::Value(std::string(cls)));
    ShapeRef shape;
    if (kind == ElementKind::path) {
        shape = std::make_shared<Path>(ns::Value(), "path", elementClassNameString_, meta, setThisStyle_,
                                       std::string(get(record, Attribute::d)), false);
    } else if (kind == ElementKind::polygon) {
        shape =
            std::make_shared<Polygon>(ns::Value(), "polygon", elementClassNameString_, meta, setThisStyle_,
                                      formatSVGPoints(get(record, Attribute::points), true), false);
    } else if (kind == ElementKind::circle) {
        shape = std::make_shared<Circle>(ns::Value(), "circle", elementClassNameString_, meta, setThisStyle_,
                                         number(record, Attribute::cx), number(record, Attribute::cy),
                                         number(record, Attribute::r), false);
    } else if (kind == ElementKind::ellipse) {
        shape = std::make_shared<Ellipse>(ns::Value(), "ellipse", elementClassNameString_, meta,
                                          setThisStyle_, number(record, Attribute::cx),
                                          number(record, Attribute::cy), 2 * number(record, Attribute::rx),
                                          2 * number(record, Attribute::ry), false);
    } else if (kind == ElementKind::polyline) {
        shape =
            std::make_shared<Polyline>(ns::Value(), "polyline", elementClassNameString_, meta, setThisStyle_,
                                       formatSVGPoints(get(record, Attribute::points), false), false);
    } else if (kind == ElementKind::line) {
        shape = std::make_shared<Line>(ns::Value(), "polyline", elementClassNameString_, meta, setThisStyle_,
                                       formatSVGPoints(linePoints(record), false), false);
    } else if (kind == ElementKind::rect) {
        shape = std::make_shared<Rectangle>(ns::Value(), "rect", elementClassNameString_, meta, setThisStyle_,
                                            number(record, Attribute::x), number(record, Attribute::y),
                                            number(record, Attribute::width),
                                            number(record, Attribute::height), false);
    } else {
        return nullptr;
    }
    shape->createShape();
    // A rect whose style has neither a fill nor a stroke colour, checked after createShape, is
    // given a black stroke.
    if (kind == ElementKind::rect && shape->SVGstyle && !shape->SVGstyle->hasFillColor() &&
        !shape->SVGstyle->hasStrokeColor())
        shape->SVGstyle->setStrokeColor(ui::Color::black());
    // Here the use transform is applied after createShape.
    if (hasTransformationMatrix()) shape->setTransformationMatrix(transformationMatrix_);
    return shape;
}

}  // namespace wyvo
