#include "map-engine/rendering/WyvoKPointsAndPathsParser.hpp"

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

// True when nothing but whitespace is left. (Scanner::isAtEnd would do, but it copies the text.)
bool atEnd(const ns::Scanner& scanner) {
    static const ns::CharacterSet blanks = ns::CharacterSet::whitespaceAndNewline();
    const std::string& text = scanner.string();
    for (std::size_t i = scanner.scanLocation(); i < text.size();) {
        const ns::Utf8Char ch = ns::decodeUtf8(text, i);
        if (!blanks.contains(ch.value)) return false;
        i += ch.length;
    }
    return true;
}

// The command letter, in either case.
bool scanLetter(ns::Scanner& scanner, char upper) {
    const char lower = static_cast<char>(upper - 'A' + 'a');
    return scanner.scanString(std::string(1, upper)).has_value() ||
           scanner.scanString(std::string(1, lower)).has_value();
}

// Reads one number; 0 and false when none can be read.
bool readNumber(ns::Scanner& scanner, double& value) {
    const auto v = scanner.scanDouble();
    value = v.value_or(0);
    return v.has_value();
}

// A flag of an arc: a single "0" or "1" (so that "011" reads as 0, 1, 1), or else any number, non-zero
// counting as set.
bool readFlag(const WyvoKPointsAndPathsParser& reader, ns::Scanner& scanner) {
    reader.readWhitespace(scanner);
    const std::string& text = scanner.string();
    const std::size_t at = scanner.scanLocation();
    if (at < text.size() && (text[at] == '0' || text[at] == '1')) {
        scanner.setScanLocation(at + 1);
        return text[at] == '1';
    }
    double v = 0;
    readNumber(scanner, v);
    return v != 0;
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

// The endpoint-to-centre conversion of an elliptical arc from p1 to p2 (p1 != p2, radii non-zero).
void drawArc(cg::Path& path, cg::Point p1, cg::Point p2, double rx, double ry, double phi, bool largeArc,
             bool sweep) {
    constexpr double kTwoPi = 6.283185307179586;
    rx = std::abs(rx);
    ry = std::abs(ry);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double hx = (p1.x - p2.x) / 2, hy = (p1.y - p2.y) / 2;
    const double x1p = cosPhi * hx + sinPhi * hy;
    const double y1p = cosPhi * hy - sinPhi * hx;

    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    double k = den > 0 ? std::sqrt(std::max(num, 0.0) / den) : 0;
    if (largeArc == sweep) k = -k;
    const double cxp = k * rx * y1p / ry;
    const double cyp = -k * ry * x1p / rx;
    const cg::Point c{cosPhi * cxp - sinPhi * cyp + (p1.x + p2.x) / 2,
                      sinPhi * cxp + cosPhi * cyp + (p1.y + p2.y) / 2};

    auto unit = [&](cg::Point p) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        return cg::Point{(cosPhi * dx + sinPhi * dy) / rx, (-sinPhi * dx + cosPhi * dy) / ry};
    };
    const cg::Point u1 = unit(p1), u2 = unit(p2);
    const double theta1 = std::atan2(u1.y, u1.x);
    double delta = std::atan2(u2.y, u2.x) - theta1;
    if (!sweep && delta > 0) delta -= kTwoPi;
    if (sweep && delta < 0) delta += kTwoPi;

    if (!finite(c) || !finite(rx) || !finite(ry) || !finite(theta1) || !finite(delta)) {
        path.lineTo(p2);  // radii too large to work with: the arc is as good as straight
        return;
    }
    const cg::AffineTransform t =
        cg::AffineTransform::concat(cg::AffineTransform::concat(cg::AffineTransform::makeScale(rx, ry),
                                                                cg::AffineTransform::makeRotation(phi)),
                                    cg::AffineTransform::makeTranslation(c.x, c.y));
    path.addRelativeArc({0, 0}, 1, theta1, delta, t);
}

}  // namespace

const ns::CharacterSet& SVGWhitespaceCharacterSet() {
    static const ns::CharacterSet set = ns::CharacterSet::fromString(" \t\r\n");
    return set;
}

void WyvoKPointsAndPathsParser::readWhitespace(ns::Scanner& scanner) const {
    // Moves the location itself: a scan for whitespace would give up (and stay put) when the scanner's
    // own skip set has already eaten it.
    const std::string& text = scanner.string();
    std::size_t at = scanner.scanLocation();
    while (at < text.size()) {
        const ns::Utf8Char ch = ns::decodeUtf8(text, at);
        if (!SVGWhitespaceCharacterSet().contains(ch.value)) break;
        at += ch.length;
    }
    scanner.setScanLocation(at);
}

void WyvoKPointsAndPathsParser::readCommaAndWhitespace(ns::Scanner& scanner) const {
    readWhitespace(scanner);
    scanner.scanString(",");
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
                                                                 cg::Point relativeTo) const {
    if (!scanLetter(scanner, 'H')) return relativeTo;
    readWhitespace(scanner);
    return readHorizontalLinetoArgumentSequence(scanner, path, relativeTo);
}

cg::Point WyvoKPointsAndPathsParser::readHorizontalLinetoArgumentSequence(ns::Scanner& scanner,
                                                                          cg::Path& path,
                                                                          cg::Point relativeTo) const {
    double n = 0;
    readCoordinate(scanner, n);
    const cg::Point p{relativeTo.x + n, currentPointOf(path).y};
    path.lineTo(p);
    return p;
}

cg::Point WyvoKPointsAndPathsParser::readVerticalLinetoCommand(ns::Scanner& scanner, cg::Path& path,
                                                               cg::Point relativeTo) const {
    if (!scanLetter(scanner, 'V')) return relativeTo;
    readWhitespace(scanner);
    return readVerticalLinetoArgumentSequence(scanner, path, relativeTo);
}

cg::Point WyvoKPointsAndPathsParser::readVerticalLinetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                                        cg::Point relativeTo) const {
    double n = 0;
    readCoordinate(scanner, n);
    const cg::Point p{currentPointOf(path).x, relativeTo.y + n};
    path.lineTo(p);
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
                                                                   cg::Point relativeTo) const {
    if (!scanLetter(scanner, 'A')) return SVGCurveZero;
    readWhitespace(scanner);
    const cg::Point p1 = currentPointOf(path);
    const cg::Point radii = readCoordinatePair(scanner);
    readCommaAndWhitespace(scanner);
    double degrees = 0;
    readCoordinate(scanner, degrees);
    readCommaAndWhitespace(scanner);
    const bool largeArc = readFlag(*this, scanner);
    readCommaAndWhitespace(scanner);
    const bool sweep = readFlag(*this, scanner);
    readCommaAndWhitespace(scanner);
    const cg::Point p2 = add(relativeTo, readCoordinatePair(scanner));
    const WyvoSVGCurve result{{}, {}, p2};

    const double phi = std::fmod(degrees * 0.017453292519943295, 6.283185307179586);
    if (!path.currentPoint()) {
        ns::log("Path: arc with no current point ignored");
        return result;
    }
    if (p1 == p2) return result;  // an arc to its own start draws nothing (no centre can be found)
    if (radii.x == 0 || radii.y == 0 || !finite(radii) || !finite(phi) || !finite(p1)) {
        path.lineTo(p2);
        return result;
    }
    drawArc(path, p1, p2, radii.x, radii.y, phi, largeArc, sweep);
    return result;
}

cg::Point WyvoKPointsAndPathsParser::readCloseCommand(ns::Scanner& scanner, cg::Path& path,
                                                      cg::Point relativeTo) const {
    if (!scanLetter(scanner, 'Z')) return relativeTo;
    path.close();
    return currentPointOf(path);
}

}  // namespace wyvo
