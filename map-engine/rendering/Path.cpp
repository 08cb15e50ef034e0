#include "map-engine/rendering/Path.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/Scanner.hpp"

namespace wyvo {

namespace {

// How many pieces a command letter draws at least (an arc up to four); 0 for any other character, so
// this also tells the command letters (MmLlCcVvHhAaSsQqTtZz) from the rest.
std::size_t piecesOfLetter(char c) {
    static constexpr auto table = [] {
        std::array<unsigned char, 256> t{};
        for (const char letter : std::string_view("MmLlCcVvHhSsQqTtZz"))
            t[static_cast<unsigned char>(letter)] = 1;
        t['A'] = t['a'] = 4;
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

// The points of those pieces: three a cubic (four cubics an arc), two a quadratic curve, one a line or move.
std::size_t pointsOfLetter(char c) {
    static constexpr auto table = [] {
        std::array<unsigned char, 256> t{};
        for (const char letter : std::string_view("MmLlVvHhZz")) t[static_cast<unsigned char>(letter)] = 1;
        for (const char letter : std::string_view("CcSs")) t[static_cast<unsigned char>(letter)] = 3;
        for (const char letter : std::string_view("QqTt")) t[static_cast<unsigned char>(letter)] = 2;
        t['A'] = t['a'] = 12;
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

}  // namespace

Path::Path(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
           std::string points, bool isInteractive)
    : Shape(std::move(id), std::move(name), elementClass, std::move(meta), std::move(style), isInteractive),
      points(std::move(points)),
      elementClassName(std::move(elementClass)) {}

const WyvoKPointsAndPathsParser& Path::pathParser() {
    static const WyvoKPointsAndPathsParser shared;
    return shared;
}

void Path::storeSegmentsWithLastCoordinate(cg::Point last, cg::Point current) {
    segments_.append({last, current});
}

Shape& Path::createShape() {
    drawPath();
    return createShapeWithPath(*bezierPath);
}

cg::Rect Path::drawPath() {
    const WyvoKPointsAndPathsParser& reader = pathParser();
    cg::Path path;
    // The walls are gathered in a list kept for every path read on this thread and stored compactly at
    // the end.
    thread_local std::vector<Segment> walls;
    walls.clear();
    const auto storeWall = [](cg::Point from, cg::Point to) { walls.push_back({from, to}); };
    // Room for one piece per command letter and four per arc (an arc of up to a full turn is drawn in
    // quarter pieces), so that the lists seldom grow while they are filled; what is left over is given
    // back at the end.
    std::size_t expected = 1, expectedPoints = 1;
    for (const char c : points) {
        expected += piecesOfLetter(c);
        expectedPoints += pointsOfLetter(c);
    }
    path.reserve(expected, expectedPoints);
    walls.reserve(expected);
    ns::Scanner scanner(points);
    // One command at a time: its letter and arguments, read by a scanner of its own (kept for every command).
    std::string commandText;
    ns::Scanner command{std::string()};
    cg::Point current;
    WyvoSVGCurve prevCurve = SVGCurveZero;
    // What the last command drew: 'C' after C or S, 'Q' after Q or T, 0 otherwise. A smooth curve mirrors
    // the previous control point only after a curve of its own kind; otherwise it starts at the current
    // point, as it does after a close.
    char curveKind = 0;

    // Every turn takes at least one command letter, so the loop ends; text before the first letter (or
    // after a close) that is not a letter ends it at once.
    //
    // The letters and the text between them are found byte by byte: command letters are ASCII, and no byte
    // of a longer UTF-8 character is one, so this finds what scans with the letter set would find (the
    // scanner's skipped characters are still skipped as it skips them).
    const std::string_view data = scanner.string();
    while (true) {
        const std::size_t at = scanner.skippedLocation();
        if (at >= data.size() || piecesOfLetter(data[at]) == 0) break;
        const char letter = data[at];
        scanner.setScanLocation(at + 1);

        if (letter == 'Z' || letter == 'z') {
            command.resetText(data.substr(at, 1));
            const cg::Point start = reader.readCloseCommand(command, path, current);
            storeWall(current, start);
            current = start;
            prevCurve = SVGCurveZero;
            curveKind = 0;
            continue;
        }

        const std::size_t argumentsAt = scanner.skippedLocation();
        std::size_t argumentsEnd = argumentsAt;
        while (argumentsEnd < data.size() && piecesOfLetter(data[argumentsEnd]) == 0) ++argumentsEnd;
        if (argumentsEnd == argumentsAt) continue;  // a letter without arguments is dropped
        scanner.setScanLocation(argumentsEnd);
        if (argumentsAt == at + 1) {  // the letter and its arguments stand together in the data
            command.resetText(data.substr(at, argumentsEnd - at));
        } else {
            commandText.assign(1, letter);
            commandText.append(data.substr(argumentsAt, argumentsEnd - argumentsAt));
            command.resetText(commandText);
        }
        const bool relative = letter >= 'a' && letter <= 'z';
        const cg::Point base = relative ? current : cg::Point{};
        const cg::Point before = current;
        const std::size_t firstElement = path.elementCount(), firstPoint = path.pointCount();
        const char lastKind = curveKind;
        curveKind = 0;

        switch (letter) {
            case 'M':
            case 'm':
                current = reader.readMovetoDrawtoCommandGroups(command, path, base, relative);
                prevCurve = SVGCurveZero;
                break;
            case 'L':
            case 'l':
                current = reader.readLinetoCommand(command, path, base, relative);
                prevCurve = SVGCurveZero;
                break;
            case 'H':
            case 'h':
                current = reader.readHorizontalLinetoCommand(command, path, base, relative);
                prevCurve = SVGCurveZero;
                break;
            case 'V':
            case 'v':
                current = reader.readVerticalLinetoCommand(command, path, base, relative);
                prevCurve = SVGCurveZero;
                break;
            case 'C':
            case 'c':
                prevCurve = reader.readCurvetoCommand(command, path, base, relative);
                current = prevCurve.endPoint;
                curveKind = 'C';
                break;
            case 'S':
            case 's':
                prevCurve = reader.readSmoothCurvetoCommand(
                    command, path, base, lastKind == 'C' ? prevCurve : SVGCurveZero, relative);
                current = prevCurve.endPoint;
                curveKind = 'C';
                break;
            case 'Q':
            case 'q':
                prevCurve = reader.readQuadraticCurvetoCommand(command, path, base, relative);
                current = prevCurve.endPoint;
                curveKind = 'Q';
                break;
            case 'T':
            case 't':
                prevCurve = reader.readSmoothQuadraticCurvetoCommand(
                    command, path, base, lastKind == 'Q' ? prevCurve : SVGCurveZero, relative);
                current = prevCurve.endPoint;
                curveKind = 'Q';
                break;
            default:  // 'A', 'a'
                prevCurve = reader.readEllipticalArcArguments(command, path, base, relative);
                current = prevCurve.endPoint;
                break;
        }
        // One wall per piece drawn: every repeated parameter set (the lines after a move too) and every
        // piece of an arc, each from the point before it to its end; moves record none.
        cg::Point from = before;
        for (const cg::PathElement& element : path.elements().from(firstElement, firstPoint)) {
            if (element.kind == cg::PathElement::Kind::close) continue;
            if (element.kind == cg::PathElement::Kind::move) {
                from = element.points[0];
                continue;
            }
            const cg::Point to = element.points[static_cast<std::size_t>(element.pointCount() - 1)];
            storeWall(from, to);
            from = to;
        }
    }

    if (elementClassName.find("SVGIcon") != std::string::npos && hasTransformationMatrix())
        path = path.transformed(transformationMatrix);
    keepOutline(std::move(path));
    segments_.assign(walls, *bezierPath);
    if (walls.capacity() > 4096) walls = {};  // a very long path's room is not kept
    pathFrame = bezierPath->boundingBox();
    return pathFrame;
}

}  // namespace wyvo
