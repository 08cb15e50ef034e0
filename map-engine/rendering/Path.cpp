#include "map-engine/rendering/Path.hpp"

#include <utility>

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/Scanner.hpp"

namespace wyvo {

namespace {

const ns::CharacterSet& commandLetters() {
    static const ns::CharacterSet set = ns::CharacterSet::fromString("MmLlCcVvHhAaSsQqTtZz");
    return set;
}

}  // namespace

Path::Path(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
           std::string points, bool isInteractive)
    : Shape(std::move(id), std::move(name), elementClass, std::move(meta), std::move(style), isInteractive),
      points(std::move(points)),
      elementClassName(std::move(elementClass)) {}

const WyvoKPointsAndPathsParser& Path::pathParser() {
    if (!pathParser_) pathParser_ = std::make_shared<WyvoKPointsAndPathsParser>();
    return *pathParser_;
}

void Path::storeSegmentsWithLastCoordinate(cg::Point last, cg::Point current) {
    if (!segments_) segments_.emplace();
    segments_->push_back({last, current});
}

Shape& Path::createShape() {
    drawPath();
    return createShapeWithPath(*bezierPath);
}

cg::Rect Path::drawPath() {
    const WyvoKPointsAndPathsParser& reader = pathParser();
    cg::Path path;
    segments_.emplace();
    ns::Scanner scanner(points);
    cg::Point current;
    WyvoSVGCurve prevCurve = SVGCurveZero;

    // Every turn takes at least one command letter, so the loop ends; text before the first letter (or
    // after a close) that is not a letter ends it at once.
    while (const auto run = scanner.scanCharactersFromSet(commandLetters())) {
        const char letter = (*run)[0];
        if (run->size() > 1) scanner.setScanLocation(scanner.scanLocation() - (run->size() - 1));

        if (letter == 'Z' || letter == 'z') {
            ns::Scanner command(std::string(1, letter));
            const cg::Point start = reader.readCloseCommand(command, path, current);
            storeSegmentsWithLastCoordinate(current, start);
            current = start;
            continue;
        }

        const auto arguments = scanner.scanUpToCharactersFromSet(commandLetters());
        if (!arguments) continue;  // a letter without arguments is dropped
        ns::Scanner command(std::string(1, letter) + *arguments);
        const bool relative = letter >= 'a' && letter <= 'z';
        const cg::Point base = relative ? current : cg::Point{};
        const cg::Point before = current;

        switch (letter) {
            case 'M':
            case 'm':
                current = reader.readMovetoDrawtoCommandGroups(command, path, base, relative);
                prevCurve = SVGCurveZero;
                continue;  // moves record no segment
            case 'L':
            case 'l':
                current = reader.readLinetoCommand(command, path, base, relative);
                prevCurve = SVGCurveZero;
                break;
            case 'H':
            case 'h':
                current = reader.readHorizontalLinetoCommand(command, path, base);
                prevCurve = SVGCurveZero;
                break;
            case 'V':
            case 'v':
                current = reader.readVerticalLinetoCommand(command, path, base);
                prevCurve = SVGCurveZero;
                break;
            case 'C':
            case 'c':
                prevCurve = reader.readCurvetoCommand(command, path, base, relative);
                current = prevCurve.endPoint;
                break;
            case 'S':
            case 's':
                prevCurve = reader.readSmoothCurvetoCommand(command, path, base, prevCurve, relative);
                current = prevCurve.endPoint;
                break;
            case 'Q':
            case 'q':
                prevCurve = reader.readQuadraticCurvetoCommand(command, path, base, relative);
                current = prevCurve.endPoint;
                break;
            case 'T':
            case 't':
                prevCurve =
                    reader.readSmoothQuadraticCurvetoCommand(command, path, base, prevCurve, relative);
                current = prevCurve.endPoint;
                break;
            default:  // 'A', 'a'
                prevCurve = reader.readEllipticalArcArguments(command, path, base);
                current = prevCurve.endPoint;
                break;
        }
        storeSegmentsWithLastCoordinate(before, current);
    }

    if (elementClassName.find("SVGIcon") != std::string::npos && hasTransformationMatrix())
        path = path.transformed(transformationMatrix);
    keepOutline(std::move(path));
    pathFrame = bezierPath->boundingBox();
    return pathFrame;
}

}  // namespace wyvo
