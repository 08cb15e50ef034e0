#pragma once
// Reads the commands of SVG path data ("d" attributes) and appends what they draw to a path.
//
// Each reading operation takes a scanner placed on the command's text (its letter followed by its
// arguments), the path to append to, and a base point `relativeTo` that is added to every coordinate read.
// `isRelative` says whether later argument groups of the same command move the base along (lower-case
// commands) or keep it (upper-case commands). A command operation whose letter is not at the scanner's
// position does nothing and returns `relativeTo` (point readers) or the zero curve (curve readers).
//
// Unreadable input never raises and never loops: a number that cannot be read counts as 0, and an
// argument group that reads nothing at all ends its command. The reader keeps no state.
#include "map-engine/rendering/WyvoSVGCurve.hpp"
#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/Scanner.hpp"
#include "platform/graphics/Path.hpp"

namespace wyvo {

// Space, tab, carriage return and line feed; made once and shared.
const ns::CharacterSet& SVGWhitespaceCharacterSet();

class WyvoKPointsAndPathsParser {
  public:
    void readWhitespace(ns::Scanner& scanner) const;
    // Whitespace, at most one comma, whitespace.
    void readCommaAndWhitespace(ns::Scanner& scanner) const;
    // One number; 0 when none can be read (the scanner then stays where it was).
    void readCoordinate(ns::Scanner& scanner, double& value) const;
    // Number, comma-whitespace, number; the base is not added.
    cg::Point readCoordinatePair(ns::Scanner& scanner) const;

    // Moves: "M"/"m", then a move target and any further pairs as lines. Returns the last point.
    cg::Point readMovetoDrawtoCommandGroups(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                            bool isRelative) const;
    cg::Point readMovetoDrawto(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                               bool isRelative) const;
    cg::Point readMoveto(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo, bool isRelative) const;
    cg::Point readMovetoArgumentSequence(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                         bool isRelative) const;

    // Lines: "L"/"l" and coordinate pairs up to the end of the command. Returns the last point.
    cg::Point readLinetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                bool isRelative) const;
    cg::Point readLinetoArgumentSequence(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                         bool isRelative) const;

    // "H"/"h" and "V"/"v" and numbers up to the end of the command, each a line; the other coordinate is
    // the path's current one. Returns the last point.
    cg::Point readHorizontalLinetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                          bool isRelative) const;
    cg::Point readHorizontalLinetoArgumentSequence(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                                   bool isRelative) const;
    cg::Point readVerticalLinetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                        bool isRelative) const;
    cg::Point readVerticalLinetoArgumentSequence(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                                 bool isRelative) const;

    // Cubic curves: "C"/"c" and groups of three pairs. Return the last curve drawn.
    WyvoSVGCurve readCurvetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                    bool isRelative) const;
    WyvoSVGCurve readCurvetoArgumentSequence(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                             bool isRelative) const;
    WyvoSVGCurve readCurvetoArgument(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo) const;

    // Smooth cubic curves: "S"/"s" and groups of two pairs. The first control point reflects the previous
    // curve's second control point about its end (the path's current point when there is no previous
    // curve). Pass the curve of a preceding C or S only: after anything else (a quadratic curve, an arc,
    // a line, a close) pass the zero curve. Repetitions: absolute for "S", relative to the previous end
    // point for "s"; each mirrors the one before it.
    WyvoSVGCurve readSmoothCurvetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                          const WyvoSVGCurve& prevCurve, bool isRelative) const;
    WyvoSVGCurve readSmoothCurvetoArgumentSequence(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                                   const WyvoSVGCurve& prevCurve, bool isRelative) const;
    WyvoSVGCurve readSmoothCurvetoArgument(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                           const WyvoSVGCurve& prevCurve) const;

    // Quadratic curves: "Q"/"q" and groups of two pairs.
    WyvoSVGCurve readQuadraticCurvetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                             bool isRelative) const;
    WyvoSVGCurve readQuadraticCurvetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                      cg::Point relativeTo, bool isRelative) const;
    WyvoSVGCurve readQuadraticCurvetoArgument(ns::Scanner& scanner, cg::Path& path,
                                              cg::Point relativeTo) const;

    // Smooth quadratic curves: "T"/"t" and single pairs; the control point reflects the previous curve's
    // first control point. Pass the curve of a preceding Q or T only, else the zero curve. Repetitions as
    // for smooth cubic curves.
    WyvoSVGCurve readSmoothQuadraticCurvetoCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                                   const WyvoSVGCurve& prevCurve, bool isRelative) const;
    WyvoSVGCurve readSmoothQuadraticCurvetoArgumentSequence(ns::Scanner& scanner, cg::Path& path,
                                                            cg::Point relativeTo,
                                                            const WyvoSVGCurve& prevCurve,
                                                            bool isRelative) const;
    WyvoSVGCurve readSmoothQuadraticCurvetoArgument(ns::Scanner& scanner, cg::Path& path,
                                                    cg::Point relativeTo,
                                                    const WyvoSVGCurve& prevCurve) const;

    // Elliptical arcs: "A"/"a" and parameter sets up to the end of the command (rx ry rotation large-arc
    // sweep x y; the two flags may be written without separators, "011"). Repetitions: absolute for "A",
    // relative to the previous end point for "a". Returns (0, 0), (0, 0) and the last end point. An arc
    // whose end point is its start point draws nothing; zero radii draw a straight line; radii of any
    // finite size are drawn without overflow (huge ones give a nearly straight arc, tiny ones grow until
    // they fit).
    WyvoSVGCurve readEllipticalArcArguments(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo,
                                            bool isRelative) const;

    // "Z"/"z": closes the subpath and returns the path's current point (the subpath's start).
    cg::Point readCloseCommand(ns::Scanner& scanner, cg::Path& path, cg::Point relativeTo) const;
};

}  // namespace wyvo
