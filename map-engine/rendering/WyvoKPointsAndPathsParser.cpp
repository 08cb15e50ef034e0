#include "map-engine/rendering/WyvoKPointsAndPathsParser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

cg::Point add(cg::Point a, cg::Point b) {
    return {a.x + b.x, a.y + b.y};
}

cg::Point currentPointOf(const cg::Path& path) {
    return path.currentPoint().value_or(cg::Point{});
}

bool isZeroCurve(const WyvoSVGCurve& c) {
    return SVGCurveEqualToCurve(c, SVGCurveZero);
}

// 2·about − p
cg::Point reflect(cg::Point p, cg::Point about) {
    return {2 * about.x - p.x, 2 * about.y - p.y};
}

// True when nothing but whitespace (and line breaks) is left. ASCII is tested byte by byte; only other
// characters are decoded.
bool atEnd(const ns::Scanner& scanner) {
    static const ns::CharacterSet blanks = ns::CharacterSet::whitespaceAndNewline();
    const std::string& text = scanner.string();
    for (std::size_t i = scanner.scanLocation(); i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (!blanks.contains(byte)) return false;
            ++i;
            continue;
        }
        const ns::Utf8Char ch = ns::decodeUtf8(text, i);
        if (!blanks.contains(ch.value)) return false;
        i += ch.length;
    }
    return true;
}

// The command letter, in either case, after the scanner's skipped characters (as a scan of the letter
// would read it, without making texts).
bool scanLetter(ns::Scanner& scanner, char upper) {
    const char lower = static_cast<char>(upper - 'A' + 'a');
    const std::string& text = scanner.string();
    const std::size_t at = scanner.skippedLocation();
    if (at >= text.size() || (text[at] != upper && text[at] != lower)) return false;
    scanner.setScanLocation(at + 1);
    return true;
}

// Reads one number; 0 and false when none can be read.
bool readNumber(ns::Scanner& scanner, double& value) {
    const auto v = scanner.scanDouble();
    value = v.value_or(0);
    return v.has_value();
}

// A flag of an arc: a single "0" or "1" (so that "011" reads as 0, 1, 1), or else any number, non-zero
// counting as set. Returns whether anything could be read.
bool readFlag(const WyvoKPointsAndPathsParser& reader, ns::Scanner& scanner, bool& flag) {
    reader.readWhitespace(scanner);
    const std::string& text = scanner.string();
    const std::size_t at = scanner.scanLocation();
    if (at < text.size() && (text[at] == '0' || text[at] == '1')) {
        scanner.setScanLocation(at + 1);
        flag = text[at] == '1';
        return true;
    }
    double v = 0;
    const bool read = readNumber(scanner, v);
    flag = v != 0;
    return read;
}

// Reads `n` pairs, each followed by comma-whitespace. Returns how many numbers could be read; a group
// that reads none ends its command (this is what keeps every sequence moving forward).
template <std::size_t n>
int readGroup(const WyvoKPointsAndPathsParser& reader, ns::Scanner& scanner,
              std::array<cg::Point, n>& pairs) {
    int count = 0;
    for (auto& pair : pairs) {
        count += readNumber(scanner, pair.x) ? 1 : 0;
        reader.readCommaAndWhitespace(scanner);
        count += readNumber(scanner, pair.y) ? 1 : 0;
        reader.readCommaAndWhitespace(scanner);
    }
    return count;
}

// Further line groups after a first point p: each is read against `base`, which follows p when relative.
cg::Point readMoreLines(const WyvoKPointsAndPathsParser& reader, ns::Scanner& scanner, cg::Path& path,
                        cg::Point base, bool isRelative, cg::Point p) {
    while (!atEnd(scanner)) {
        if (isRelative) base = p;
        std::array<cg::Point, 1> g;
        if (readGroup(reader, scanner, g) == 0) break;
        p = add(base, g[0]);
        path.lineTo(p);
    }
    return p;
}

WyvoSVGCurve drawCubic(cg::Path& path, cg::Point base, const std::array<cg::Point, 3>& g) {
    const WyvoSVGCurve curve{add(base, g[0]), add(base, g[1]), add(base, g[2])};
    path.curveTo(curve.control1, curve.control2, curve.endPoint);
    return curve;
}

WyvoSVGCurve drawSmoothCubic(cg::Path& path, cg::Point base, const std::array<cg::Point, 2>& g,
                             const WyvoSVGCurve& prev) {
    WyvoSVGCurve curve;
    curve.control2 = add(base, g[0]);
    curve.endPoint = add(base, g[1]);
    curve.control1 = isZeroCurve(prev) ? currentPointOf(path) : reflect(prev.control2, prev.endPoint);
    path.curveTo(curve.control1, curve.control2, curve.endPoint);
    return curve;
}

WyvoSVGCurve drawQuad(cg::Path& path, cg::Point base, const std::array<cg::Point, 2>& g) {
    const WyvoSVGCurve curve{add(base, g[0]), {}, add(base, g[1])};
    path.quadTo(curve.control1, curve.endPoint);
    return curve;
}

WyvoSVGCurve drawSmoothQuad(cg::Path& path, cg::Point base, const std::array<cg::Point, 1>& g,
                            const WyvoSVGCurve& prev) {
    WyvoSVGCurve curve;
    curve.endPoint = add(base, g[0]);
    curve.control1 = isZeroCurve(prev) ? currentPointOf(path) : reflect(prev.control1, prev.endPoint);
    path.quadTo(curve.control1, curve.endPoint);
    return curve;
}

bool finite(double v) {
    return std::isfinite(v);
}
bool finite(cg::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The endpoint-to-centre conversion of an elliptical arc from p1 (the path's current point) to p2
// (p1 != p2, radii finite and non-zero), drawn as cubic pieces of at most a quarter turn.
//
// The conversion works in the frame where the ellipse is the unit circle, from the half chord there (its
// length s is the square root of the usual Λ), and never squares a radius, so radii of any finite size
// stay finite. The sweep comes from the chord (2·asin s), not from a difference of two angles. The first
// piece starts at p1 and the last ends at p2 exactly, and every control point is placed from its own end
// point along the tangent: an arc on a huge ellipse, nearly straight, is drawn as precisely as a short
// one instead of as the difference of huge numbers.
void drawArc(cg::Path& path, cg::Point p1, cg::Point p2, double rx, double ry, double phi, bool largeArc,
             bool sweep) {
    constexpr double kPi = 3.141592653589793;
    rx = std::abs(rx);
    ry = std::abs(ry);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double hx = p1.x / 2 - p2.x / 2, hy = p1.y / 2 - p2.y / 2;
    const double x1p = cosPhi * hx + sinPhi * hy;
    const double y1p = cosPhi * hy - sinPhi * hx;
    const double ratio = rx / ry;
    // (x1p, y1p·ratio) points along the half chord of the unit-circle frame, (x1p/rx, y1p/ry).
    const double chord = std::hypot(x1p, y1p * ratio);
    if (!(chord > 0) || !std::isfinite(chord) || !(ratio > 0) || !std::isfinite(ratio)) {
        path.lineTo(p2);  // radii too far apart (or ends too close) to work with: as good as straight
        return;
    }
    const double na = x1p / chord, nb = y1p * ratio / chord;  // the half chord's direction
    const double s = std::hypot(x1p / rx, y1p / ry);          // its length (√Λ); may be infinite

    // The centre's offset from the chord's middle, in the unit-circle frame, and half the smaller sweep.
    double mx = 0, my = 0, halfSweep = kPi / 2;
    double a = x1p / rx, b = y1p / ry;  // the half chord
    if (s >= 1) {
        // Radii too small for the end points grow (keeping their ratio) until they just fit; the centre is
        // then the chord's middle.
        rx = chord;
        ry = std::hypot(x1p / ratio, y1p);
        a = na;
        b = nb;
    } else {
        const double f = std::sqrt((1 - s) * (1 + s));
        const double sign = largeArc == sweep ? -1 : 1;
        mx = sign * f * nb;
        my = -sign * f * na;
        halfSweep = std::asin(s);
    }
    const double theta1 = std::atan2(b - my, a - mx);
    const double smaller = 2 * halfSweep;
    const double delta = (largeArc ? 2 * kPi - smaller : smaller) * (sweep ? 1 : -1);

    // A point of the unit-circle frame (relative to the chord's middle) in path coordinates.
    const cg::Point middle{p1.x / 2 + p2.x / 2, p1.y / 2 + p2.y / 2};
    auto toPath = [&](double ux, double uy) {
        const double x = rx * ux, y = ry * uy;
        return cg::Point{cosPhi * x - sinPhi * y, sinPhi * x + cosPhi * y};
    };
    auto snapped = [](double v) { return std::abs(v) < 1e-14 ? 0.0 : v; };
    auto pointAt = [&](double t) {
        const cg::Point v = toPath(snapped(std::cos(t)) + mx, snapped(std::sin(t)) + my);
        return cg::Point{middle.x + v.x, middle.y + v.y};
    };
    auto tangentAt = [&](double t) { return toPath(-std::sin(t), std::cos(t)); };

    // |delta| is at most a full turn: at most four pieces.
    const int n = std::clamp(static_cast<int>(std::ceil(std::abs(delta) / (kPi / 2) - 1e-9)), 1, 4);
    const double step = delta / n;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    std::array<std::array<cg::Point, 3>, 4> pieces{};
    cg::Point from = p1;
    for (int i = 1; i <= n; ++i) {
        const double t0 = theta1 + step * (i - 1), t1 = i == n ? theta1 + delta : theta1 + step * i;
        const cg::Point to = i == n ? p2 : pointAt(t1);
        const cg::Point d0 = tangentAt(t0), d1 = tangentAt(t1);
        pieces[i - 1] = {cg::Point{from.x + k * d0.x, from.y + k * d0.y},
                         cg::Point{to.x - k * d1.x, to.y - k * d1.y}, to};
        for (const cg::Point& q : pieces[i - 1]) {
            if (!finite(q)) {
                path.lineTo(p2);  // an ellipse too large to draw: the arc is as good as straight
                return;
            }
        }
        from = to;
    }
    for (int i = 0; i < n; ++i) path.curveTo(pieces[i][0], pieces[i][1], pieces[i][2]);
}

// The numbers of one arc: radii, x-axis rotation in degrees, the two flags and the end point (the base
// not added); `count` is how many could be read.
struct ArcArguments {
    cg::Point radii;
    double degrees = 0;
    bool largeArc = false;
    bool sweep = false;
    cg::Point end;
    int count = 0;
};

ArcArguments readArcArguments(const WyvoKPointsAndPathsParser& reader, ns::Scanner& scanner) {
    ArcArguments arc;
    auto number = [&](double& v) {
        arc.count += readNumber(scanner, v) ? 1 : 0;
        reader.readCommaAndWhitespace(scanner);
    };
    auto flag = [&](bool& v) {
        arc.count += readFlag(reader, scanner, v) ? 1 : 0;
        reader.readCommaAndWhitespace(scanner);
    };
    number(arc.radii.x);
    number(arc.radii.y);
    number(arc.degrees);
    flag(arc.largeArc);
    flag(arc.sweep);
    number(arc.end.x);
    number(arc.end.y);
    return arc;
}

// Draws one arc from the path's current point to base + the arc's end; returns that end.
cg::Point drawArcArguments(cg::Path& path, cg::Point base, const ArcArguments& arc) {
    const cg::Point p1 = currentPointOf(path);
    const cg::Point p2 = add(base, arc.end);
    const double phi = std::fmod(arc.degrees * 0.017453292519943295, 6.283185307179586);
    if (!path.currentPoint()) {
        ns::log("Path: arc with no current point ignored");
        return p2;
    }
    if (p1 == p2) return p2;  // an arc to its own start draws nothing (no centre can be found)
    if (arc.radii.x == 0 || arc.radii.y == 0 || !finite(arc.radii) || !finite(phi) || !finite(p1)) {
        path.lineTo(p2);
        return p2;
    }
    drawArc(path, p1, p2, arc.radii.x, arc.radii.y, phi, arc.largeArc, arc.sweep);
    return p2;
}

}  // namespace

const ns::CharacterSet& SVGWhitespaceCharacterSet() {
    static const ns::CharacterSet set = ns::CharacterSet::fromString(" \t\r\n");
    return set;
}

void WyvoKPointsAndPathsParser::readWhitespace(ns::Scanner& scanner) const {
    // Moves the location itself: a scan for whitespace would give up (and stay put) when the scanner's
    // own skip set has already eaten it.
    // The set holds four ASCII characters only, so a byte of a longer UTF-8 character never belongs to it
    // and the text can be walked byte by byte.
    const std::string& text = scanner.string();
    std::size_t at = scanner.scanLocation();
    while (at < text.size()) {
        const char c = text[at];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        ++at;
    }
    scanner.setScanLocation(at);
}

void WyvoKPointsAndPathsParser::readCommaAndWhitespace(ns::Scanner& scanner) const {
    readWhitespace(scanner);
    // One comma after the scanner's skipped characters, as scanString(",") takes it, without its text.
    const std::string& text = scanner.string();
    const std::size_t at = scanner.skippedLocation();
    if (at < text.size() && text[at] == ',') scanner.setScanLocation(at + 1);
    readWhitespace(scanner);
}

void WyvoKPointsAndPathsParser::readCoordinate(ns::Scanner& scanner, double& value) const {
    readNumber(scanner, value);
}

cg::Point WyvoKPointsAndPathsParser::readCoordinatePair(ns::Scanner& scanner) const {
    cg::Point p;
    readCoordinate(scanner, p.x);
    readCommaAndWhitespace(scanner);
    readCoordinate(scanner, p.y);
    return p;
}

// Moves -----------------------------------------------------------------------------------------------

cg::Point WyvoKPointsAndPathsParser::readMovetoDrawtoCommandGroups(ns::Scanner& scanner, cg::Path& path,
                                                                   cg::Point relativeTo,
                                                                   bool isRelative) const {
    cg::Point p = readMovetoDrawto(scanner, path, relativeTo, isRelative);
    readWhitespace(scanner);
    while (!atEnd(scanner)) {
        const std::size_t at = scanner.scanLocation();
        const cg::Point next = readMovetoDrawto(scanner, path, relativeTo, isRelative);
        if (scanner.scanLocation() == at) break;  // no further move group here
        p = next;
        readWhitespace(scanner);
    }
    return p;
}

cg::Point WyvoKPointsAndPathsParser::readMovetoDrawto(ns::Scanner& scanner, cg::Path& path,
                                                      cg::Point relativeTo, bool isRelative) const {
    const cg::Point p = readMoveto(scanner, path, relativeTo, isRelative);
    readWhitespace(scanner);
    return p;
}

cg::Point WyvoKPointsAndPathsParser::readMoveto(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                                bool isRelative) const {
    if (!scanLetter(scanner, 'M')) return relativeTo;
    readWhitespace(scanner);
    return readMovetoArgumentSequence(scanner, path, relativeTo, isRelative);
}

cg::Point WyvoKPointsAndPathsParser::readMovetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                                cg::Point relativeTo, bool isRelative) const {
    const cg::Point p = add(relativeTo, readCoordinatePair(scanner));
    path.moveTo(p);
    readCommaAndWhitespace(scanner);
    // Further pairs are lines; the first is read against p (relative) or the same base (absolute).
    return readMoreLines(*this, scanner, path, isRelative ? p : relativeTo, isRelative, p);
}

// Lines -----------------------------------------------------------------------------------------------

cg::Point WyvoKPointsAndPathsParser::readLinetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                       cg::Point relativeTo, bool isRelative) const {
    if (!scanLetter(scanner, 'L')) return relativeTo;
    readWhitespace(scanner);
    return readLinetoArgumentSequence(scanner, path, relativeTo, isRelative);
}

cg::Point WyvoKPointsAndPathsParser::readLinetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                                cg::Point relativeTo, bool isRelative) const {
    const cg::Point p = add(relativeTo, readCoordinatePair(scanner));
    path.lineTo(p);
    readCommaAndWhitespace(scanner);
    return readMoreLines(*this, scanner, path, relativeTo, isRelative, p);
}

cg::Point WyvoKPointsAndPathsParser::readHorizontalLinetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                                 cg::Point relativeTo,
                                                                 bool isRelative) const {
    if (!scanLetter(scanner, 'H')) return relativeTo;
    readWhitespace(scanner);
    return readHorizontalLinetoArgumentSequence(scanner, path, relativeTo, isRelative);
}

cg::Point WyvoKPointsAndPathsParser::readHorizontalLinetoArgumentSequence(ns::Scanner& scanner,
                                                                          cg::Path& path,
                                                                          cg::Point relativeTo,
                                                                          bool isRelative) const {
    double n = 0;
    readCoordinate(scanner, n);
    cg::Point p{relativeTo.x + n, currentPointOf(path).y};
    path.lineTo(p);
    readCommaAndWhitespace(scanner);
    while (!atEnd(scanner) && readNumber(scanner, n)) {
        p.x = (isRelative ? p.x : relativeTo.x) + n;
        path.lineTo(p);
        readCommaAndWhitespace(scanner);
    }
    return p;
}

cg::Point WyvoKPointsAndPathsParser::readVerticalLinetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                               cg::Point relativeTo, bool isRelative) const {
    if (!scanLetter(scanner, 'V')) return relativeTo;
    readWhitespace(scanner);
    return readVerticalLinetoArgumentSequence(scanner, path, relativeTo, isRelative);
}

cg::Point WyvoKPointsAndPathsParser::readVerticalLinetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                                        cg::Point relativeTo,
                                                                        bool isRelative) const {
    double n = 0;
    readCoordinate(scanner, n);
    cg::Point p{currentPointOf(path).x, relativeTo.y + n};
    path.lineTo(p);
    readCommaAndWhitespace(scanner);
    while (!atEnd(scanner) && readNumber(scanner, n)) {
        p.y = (isRelative ? p.y : relativeTo.y) + n;
        path.lineTo(p);
        readCommaAndWhitespace(scanner);
    }
    return p;
}

// Cubic curves ----------------------------------------------------------------------------------------

WyvoSVGCurve WyvoKPointsAndPathsParser::readCurvetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                           cg::Point relativeTo, bool isRelative) const {
    if (!scanLetter(scanner, 'C')) return SVGCurveZero;
    readWhitespace(scanner);
    return readCurvetoArgumentSequence(scanner, path, relativeTo, isRelative);
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readCurvetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                                    cg::Point relativeTo,
                                                                    bool isRelative) const {
    WyvoSVGCurve curve = readCurvetoArgument(scanner, path, relativeTo);
    while (!atEnd(scanner)) {
        std::array<cg::Point, 3> g;
        if (readGroup(*this, scanner, g) == 0) break;
        curve = drawCubic(path, isRelative ? curve.endPoint : relativeTo, g);
    }
    return curve;
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readCurvetoArgument(ns::Scanner& scanner, cg::Path& path,
                                                            cg::Point relativeTo) const {
    std::array<cg::Point, 3> g;
    readGroup(*this, scanner, g);
    return drawCubic(path, relativeTo, g);
}

// Smooth cubic curves ---------------------------------------------------------------------------------

WyvoSVGCurve WyvoKPointsAndPathsParser::readSmoothCurvetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                                 cg::Point relativeTo,
                                                                 const WyvoSVGCurve& prevCurve,
                                                                 bool isRelative) const {
    if (!scanLetter(scanner, 'S')) return SVGCurveZero;
    readWhitespace(scanner);
    return readSmoothCurvetoArgumentSequence(scanner, path, relativeTo, prevCurve, isRelative);
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readSmoothCurvetoArgumentSequence(ns::Scanner& scanner,
                                                                          cg::Path& path,
                                                                          cg::Point relativeTo,
                                                                          const WyvoSVGCurve& prevCurve,
                                                                          bool isRelative) const {
    WyvoSVGCurve curve = readSmoothCurvetoArgument(scanner, path, relativeTo, prevCurve);
    while (!atEnd(scanner)) {
        std::array<cg::Point, 2> g;
        if (readGroup(*this, scanner, g) == 0) break;
        curve = drawSmoothCubic(path, isRelative ? curve.endPoint : relativeTo, g, curve);
    }
    return curve;
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readSmoothCurvetoArgument(ns::Scanner& scanner, cg::Path& path,
                                                                  cg::Point relativeTo,
                                                                  const WyvoSVGCurve& prevCurve) const {
    std::array<cg::Point, 2> g;
    readGroup(*this, scanner, g);
    return drawSmoothCubic(path, relativeTo, g, prevCurve);
}

// Quadratic curves ------------------------------------------------------------------------------------

WyvoSVGCurve WyvoKPointsAndPathsParser::readQuadraticCurvetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                                    cg::Point relativeTo,
                                                                    bool isRelative) const {
    if (!scanLetter(scanner, 'Q')) return SVGCurveZero;
    readWhitespace(scanner);
    return readQuadraticCurvetoArgumentSequence(scanner, path, relativeTo, isRelative);
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readQuadraticCurvetoArgumentSequence(ns::Scanner& scanner,
                                                                             cg::Path& path,
                                                                             cg::Point relativeTo,
                                                                             bool isRelative) const {
    WyvoSVGCurve curve = readQuadraticCurvetoArgument(scanner, path, relativeTo);
    while (!atEnd(scanner)) {
        std::array<cg::Point, 2> g;
        if (readGroup(*this, scanner, g) == 0) break;
        curve = drawQuad(path, isRelative ? curve.endPoint : relativeTo, g);
    }
    return curve;
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readQuadraticCurvetoArgument(ns::Scanner& scanner, cg::Path& path,
                                                                     cg::Point relativeTo) const {
    std::array<cg::Point, 2> g;
    readGroup(*this, scanner, g);
    return drawQuad(path, relativeTo, g);
}

// Smooth quadratic curves -----------------------------------------------------------------------------

WyvoSVGCurve WyvoKPointsAndPathsParser::readSmoothQuadraticCurvetoCommand(ns::Scanner& scanner,
                                                                          cg::Path& path,
                                                                          cg::Point relativeTo,
                                                                          const WyvoSVGCurve& prevCurve,
                                                                          bool isRelative) const {
    if (!scanLetter(scanner, 'T')) return SVGCurveZero;
    readWhitespace(scanner);
    return readSmoothQuadraticCurvetoArgumentSequence(scanner, path, relativeTo, prevCurve, isRelative);
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readSmoothQuadraticCurvetoArgumentSequence(
    ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo, const WyvoSVGCurve& prevCurve,
    bool isRelative) const {
    WyvoSVGCurve curve = readSmoothQuadraticCurvetoArgument(scanner, path, relativeTo, prevCurve);
    while (!atEnd(scanner)) {
        std::array<cg::Point, 1> g;
        if (readGroup(*this, scanner, g) == 0) break;
        curve = drawSmoothQuad(path, isRelative ? curve.endPoint : relativeTo, g, curve);
    }
    return curve;
}

WyvoSVGCurve WyvoKPointsAndPathsParser::readSmoothQuadraticCurvetoArgument(
    ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo, const WyvoSVGCurve& prevCurve) const {
    std::array<cg::Point, 1> g;
    readGroup(*this, scanner, g);
    return drawSmoothQuad(path, relativeTo, g, prevCurve);
}

// Arcs and close --------------------------------------------------------------------------------------

WyvoSVGCurve WyvoKPointsAndPathsParser::readEllipticalArcArguments(ns::Scanner& scanner, cg::Path& path,
                                                                   cg::Point relativeTo,
                                                                   bool isRelative) const {
    if (!scanLetter(scanner, 'A')) return SVGCurveZero;
    readWhitespace(scanner);
    ArcArguments arc = readArcArguments(*this, scanner);
    cg::Point end = drawArcArguments(path, relativeTo, arc);
    while (!atEnd(scanner)) {
        arc = readArcArguments(*this, scanner);
        if (arc.count == 0) break;
        end = drawArcArguments(path, isRelative ? end : relativeTo, arc);
    }
    return {{}, {}, end};
}

cg::Point WyvoKPointsAndPathsParser::readCloseCommand(ns::Scanner& scanner, cg::Path& path,
                                                      cg::Point relativeTo) const {
    if (!scanLetter(scanner, 'Z')) return relativeTo;
    path.close();
    return currentPointOf(path);
}

}  // namespace wyvo
