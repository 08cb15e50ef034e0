// How the AR view draws its scene (see ARSCNView.hpp).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/arkit/ARSCNView.hpp"
#include "platform/arkit/ARSCNViewDrawingDepth.hpp"
#include "platform/graphics/CairoContext.hpp"
#include "platform/scene/SCNText.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ImageNamed.hpp"

namespace arkit {

namespace {

// Plain 3-vector for positions and directions; length is the Euclidean norm, used for axis scales
// and distances.
struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
};

// A 4x4 transform in doubles, column-vector convention: element (row r, column c) at m[c][r].
struct Mat {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat from(const scn::SCNMatrix4& s) {
        Mat out;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) out.m[c][r] = s.at(c, r);
        return out;
    }
    // Standard matrix product, so (a * b).point(p) equals a.point(b.point(p)): the right-hand
    // operand acts first, which is why constrained puts the parent on the left.
    Mat operator*(const Mat& b) const {
        Mat out;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) sum += m[k][r] * b.m[c][k];
                out.m[c][r] = sum;
            }
        return out;
    }
    // Applies the transform to a point with w = 1: the upper 3x3 plus column 3 as translation; the
    // last row is ignored.
    Vec point(const Vec& p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
    }
    // Columns 0 to 2 are the node's scaled x, y and z axes and column 3 its position; setColumn
    // leaves row 3 alone.
    Vec column(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
    void setColumn(int c, const Vec& v) {
        m[c][0] = v.x;
        m[c][1] = v.y;
        m[c][2] = v.z;
    }
};

// The inverse of a transform whose last row is 0 0 0 1 (the camera's); nothing when singular.
std::optional<Mat> inverse(const scn::SCNMatrix4& m) {
    const auto inv = scn::SCNMatrix4Invert(m);
    if (!inv) return std::nullopt;
    return Mat::from(*inv);
}

// The node's world transform with its billboard constraint applied, under an already constrained parent.
Mat constrained(const scn::SCNNode& node, const Mat& parentWorld, const Mat& camera) {
    // Local transform under the constrained parent, so a billboard's children inherit its turned
    // orientation.
    Mat world = parentWorld * Mat::from(node.transform());
    for (const auto& constraint : node.constraints()) {
        const auto billboard = std::dynamic_pointer_cast<scn::SCNBillboardConstraint>(constraint);
        // Only billboard constraints count; each enabled one with free axes rewrites the rotation
        // in turn, so a later one overrides an earlier one.
        if (!billboard || !billboard->isEnabled || billboard->freeAxes == 0) continue;
        // Axis lengths are kept so scale survives: a node scaled 2 along x still has an x axis 2
        // long after turning.
        const double sx = world.column(0).length(), sy = world.column(1).length(),
                     sz = world.column(2).length();
        Vec x, y, z;
        // Only a mask of exactly Y turns about the vertical; any other non-zero mask takes the
        // camera's full orientation.
        if (billboard->freeAxes == scn::SCNBillboardAxisY) {
            // Turn about the vertical only: +z towards the camera, seen from above.
            const Vec to = camera.column(3) - world.column(3);
            // Example: the camera 1 m along +x from the node gives to = (1, 0, 0), yaw = pi/2, z =
            // (1, 0, 0) and x = (0, 0, -1). Straight above or below there is no heading, so yaw
            // stays 0.
            const double yaw = (to.x == 0 && to.z == 0) ? 0 : std::atan2(to.x, to.z);
            x = {std::cos(yaw), 0, -std::sin(yaw)};
            y = {0, 1, 0};
            z = {std::sin(yaw), 0, std::cos(yaw)};
        } else {
            // Face the camera fully: take its orientation.
            const auto unit = [](const Vec& v) {
                const double l = v.length();
                // A zero-length camera axis is left as it is rather than divided by zero.
                return l > 0 ? v * (1 / l) : v;
            };
            x = unit(camera.column(0));
            y = unit(camera.column(1));
            z = unit(camera.column(2));
        }
        // Column 3, the position, is untouched: only the axes turn.
        world.setColumn(0, x * sx);
        world.setColumn(1, y * sy);
        world.setColumn(2, z * sz);
    }
    return world;
}

// The fill of a material: a colour, a picture, or white when it holds neither.
struct Fill {
    ca::Color color = ca::Color::make(1, 1, 1, 1);
    std::shared_ptr<const cg::Image> picture;
    bool doubleSided = false;
};

// Only the first material's diffuse contents and double-sidedness are read; contents of any other
// kind leave the white default.
Fill fillOf(const scn::SCNGeometry& geometry) {
    Fill fill;
    const auto material = geometry.firstMaterial();
    if (!material) return fill;
    fill.doubleSided = material->isDoubleSided;
    const auto& contents = material->diffuse;
    if (const auto* c = contents.contentsAs<ui::Color>())
        fill.color = ui::layerColor(*c);
    else if (const auto* c = contents.contentsAs<ca::Color>())
        fill.color = *c;
    else if (const auto* p = contents.contentsAs<ui::ImageRef>())
        fill.picture = *p;
    else if (const auto* p = contents.contentsAs<std::shared_ptr<cg::Image>>())
        fill.picture = *p;
    // An empty picture is dropped, so the surface fills with the colour, which is still white
    // since a picture was chosen instead of a colour.
    if (fill.picture && fill.picture->isEmpty()) fill.picture = nullptr;
    return fill;
}

// A rectangle of a shape in the node's space: centre c, half-sides u and v with u x v pointing out of
// its front. Its corners run bottom left, bottom right, top right, top left as seen from the front.
struct Face {
    Vec c, u, v;
};

std::vector<Face> facesOf(const scn::SCNGeometry& geometry) {
    // A plane lies in the node's xy plane facing +z, its width along x and its height along y.
    if (const auto* plane = dynamic_cast<const scn::SCNPlane*>(&geometry)) {
        return {{{0, 0, 0}, {plane->width / 2, 0, 0}, {0, plane->height / 2, 0}}};
    }
    if (const auto* box = dynamic_cast<const scn::SCNBox*>(&geometry)) {
        const double w = box->width / 2, h = box->height / 2, l = box->length / 2;
        // Top face: (w, 0, 0) x (0, 0, -l) points along +y, so it faces up.
        const Face top{{0, h, 0}, {w, 0, 0}, {0, 0, -l}};
        // Under 1 mm tall the box is drawn as its top alone, one face instead of six nearly
        // coincident ones.
        if (box->height < 0.001) return {top};
        // Front (+z), back (-z), right (+x), left (-x), top and bottom, each with u x v pointing
        // out of the box.
        return {{{0, 0, l}, {w, 0, 0}, {0, h, 0}},
                {{0, 0, -l}, {-w, 0, 0}, {0, h, 0}},
                {{w, 0, 0}, {0, 0, -l}, {0, h, 0}},
                {{-w, 0, 0}, {0, 0, l}, {0, h, 0}},
                top,
                {{0, -h, 0}, {w, 0, 0}, {0, 0, l}}};
    }
    // Other geometry has no faces; spheres and text are drawn whole by drawRect.
    return {};
}

class Projector {
  public:
    Projector(const cg::Rect& bounds, const Mat& view) : view_(view) {
        cx_ = bounds.origin.x + bounds.size.width / 2;
        cy_ = bounds.origin.y + bounds.size.height / 2;
        // Focal length in points from the vertical field of view: a view 600 high gives 300 /
        // tan(30 degrees), about 519.6.
        focal_ = bounds.size.height / 2 / std::tan(ARSCNView::kFieldOfView / 2 * std::numbers::pi / 180);
    }
    Vec toCamera(const Vec& world) const { return view_.point(world); }
    // The camera looks down -z, so the distance in front is -z; points nearer than the near plane,
    // or behind the camera, fail.
    bool inFront(const Vec& camera) const { return -camera.z >= ARSCNView::kNearPlane; }
    cg::Point project(const Vec& camera) const {
        const double depth = -camera.z;
        // View y grows downward, hence the minus on camera y.
        return {cx_ + focal_ * camera.x / depth, cy_ - focal_ * camera.y / depth};
    }
    double focal() const { return focal_; }
    // The ray through a point of the view, as the camera-space point one metre in front of the camera.
    Vec ray(double x, double y) const { return {(x - cx_) / focal_, -(y - cy_) / focal_, -1}; }
    // The depth over the view of the camera-space plane of points p with n . p = k (k not 0): the ray
    // through (x, y) meets it at t * ray(x, y) with t = k / (n . ray), affine in x and y once inverted.
    drawing::SurfaceDepth planeDepth(const Vec& n, double k) const {
        // Returned as the inverse depth 1 / t, which merge compares, larger meaning nearer;
        // expanding n . ray over k gives this constant term and these x and y slopes.
        return drawing::SurfaceDepth::plane((-n.x * cx_ + n.y * cy_) / focal_ / k - n.z / k, n.x / focal_ / k,
                                            -n.y / focal_ / k);
    }

  private:
    Mat view_;
    double cx_ = 0, cy_ = 0, focal_ = 1;
};

// The polygon (camera space) cut to the part in front of the near plane.
std::vector<Vec> clipNear(const std::vector<Vec>& polygon, const Projector& projector) {
    std::vector<Vec> out;
    const double near = ARSCNView::kNearPlane;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec& a = polygon[i];
        const Vec& b = polygon[(i + 1) % polygon.size()];
        const bool ina = projector.inFront(a), inb = projector.inFront(b);
        if (ina) out.push_back(a);
        if (ina != inb) {
            // Fraction along a to b where z reaches -near: a.z = -1 and b.z = 0.5 give t = 0.95 /
            // 1.5, about 0.63, landing at z = -0.05.
            const double t = (-near - a.z) / (b.z - a.z);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// One visible node with geometry: its rendering order, its distance from the camera and its
// constrained world transform.
struct Drawable {
    int order = 0;
    double distance = 0;
    Mat world;
    const scn::SCNNode* node = nullptr;
};

void collect(const scn::SCNNode& node, const Mat& parentWorld, const Mat& camera, std::vector<Drawable>& out,
             int depth) {
    // A hidden node skips its whole subtree; nesting past 4096 levels is not walked.
    if (node.isHidden() || depth > 4096) return;
    const Mat world = constrained(node, parentWorld, camera);
    if (node.geometry()) {
        // Distance from the node's origin to the camera position, used to sort spheres and text.
        out.push_back({node.renderingOrder(), (world.column(3) - camera.column(3)).length(), world, &node});
    }
    for (const auto& child : node.childNodes()) collect(*child, world, camera, out, depth + 1);
}

bool finite(const cg::Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The picture's colour where the ray through a point of the view meets the camera-space parallelogram
// with top left corner `topLeft` and sides `across` (to its top right) and `down` (to its bottom left),
// mapped in perspective; edges padded outwards.
class PictureOnPlane {
  public:
    PictureOnPlane(const cg::Image& picture, const Vec& topLeft, const Vec& across, const Vec& down,
                   const Projector& projector)
        : projector_(projector),
          topLeft_(topLeft),
          across_(across),
          down_(down),
          normal_(across.cross(down)) {
        cairo_surface_flush(picture.surface());
        data_ = cairo_image_surface_get_data(picture.surface());
        stride_ = cairo_image_surface_get_stride(picture.surface());
        width_ = picture.width();
        height_ = picture.height();
    }

    // Meets the pixel's ray with the face's plane, then solves w = u * across + v * down by cross
    // products, so u and v run from 0 to 1 across the picture.
    std::uint32_t operator()(double x, double y) const {
        const Vec ray = projector_.ray(x, y);
        const double facing = normal_.dot(ray), area = normal_.dot(normal_);
        // A ray parallel to the plane, or a parallelogram without area, yields a transparent
        // pixel.
        if (facing == 0 || area == 0) return 0;
        const Vec w = ray * (normal_.dot(topLeft_) / facing) - topLeft_;
        const double u = w.cross(down_).dot(normal_) / area, v = across_.cross(w).dot(normal_) / area;
        if (!std::isfinite(u) || !std::isfinite(v)) return 0;
        // Half a pixel back so texel centres sit at whole coordinates: u = 0.5 on a 10-wide
        // picture samples x = 4.5.
        return sample(u * width_ - 0.5, v * height_ - 0.5);
    }

  private:
    // Reads one pixel as a native-order 32-bit word, so each channel is one byte lane picked out
    // by shifting.
    std::uint32_t texel(int x, int y) const {
        std::uint32_t value = 0;
        std::memcpy(&value,
                    data_ + static_cast<std::ptrdiff_t>(y) * stride_ + static_cast<std::ptrdiff_t>(x) * 4, 4);
        return value;
    }
    // Bilinear between the four nearest pixels.
    std::uint32_t sample(double x, double y) const {
        x = std::clamp(x, 0.0, width_ - 1.0);
        y = std::clamp(y, 0.0, height_ - 1.0);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
        const double fx = x - x0, fy = y - y0;
        const std::uint32_t p00 = texel(x0, y0), p10 = texel(x1, y0), p01 = texel(x0, y1),
                            p11 = texel(x1, y1);
        std::uint32_t out = 0;
        // Each of the four 8-bit lanes, alpha included, is interpolated and rounded separately.
        for (int shift = 0; shift < 32; shift += 8) {
            const auto channel = [shift](std::uint32_t p) { return double((p >> shift) & 0xFF); };
            const double top = channel(p00) * (1 - fx) + channel(p10) * fx;
            const double bottom = channel(p01) * (1 - fx) + channel(p11) * fx;
            out |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
        }
        return out;
    }

    const Projector& projector_;
    Vec topLeft_, across_, down_, normal_;
    const unsigned char* data_ = nullptr;
    int stride_ = 0, width_ = 0, height_ = 0;
};

void drawFace(drawing::DepthCanvas& canvas, const Face& face, const Mat& world, const Projector& projector,
              const Fill& fill) {
    // camera[0] to camera[3] are bottom left, bottom right, top right and top left; the picture
    // code below relies on these indices.
    const Vec corners[4] = {face.c - face.u - face.v, face.c + face.u - face.v, face.c + face.u + face.v,
                            face.c - face.u + face.v};
    std::vector<Vec> camera;
    for (const auto& corner : corners) camera.push_back(projector.toCamera(world.point(corner)));
    // Outward normal in camera space; with the plane n . p = offset and the camera at the origin,
    // the camera is in front of the face exactly when offset < 0.
    const Vec normal = (camera[1] - camera[0]).cross(camera[3] - camera[0]);
    if (normal.length() == 0) return;  // no area
    const double offset = normal.dot(camera[0]);
    if (!fill.doubleSided && offset >= 0) return;  // turned away
    // This also keeps planeDepth from dividing by zero.
    if (offset == 0) return;                       // seen edge on
    const auto visible = clipNear(camera, projector);
    // Fewer than three points left means the face lies behind the near plane.
    if (visible.size() < 3) return;
    cg::Path outline;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const cg::Point p = projector.project(visible[i]);
        // A corner that projects to infinity or NaN drops the whole face.
        if (!finite(p)) return;
        if (i == 0)
            outline.moveTo(p);
        else
            outline.lineTo(p);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    outline.close();
    // Pixel box around the outline; an empty box means the face is off the canvas.
    const drawing::PixelBox box = canvas.box(minX, minY, maxX, maxY);
    if (box.isEmpty()) return;
    // begin clips the scratch layer to the box and saves its state; merge, below, restores it, so
    // every begin must be followed by exactly one merge.
    cg::Context& context = canvas.begin(box);
    context.saveGState();
    bool allInFront = true;
    for (const auto& c : camera) allInFront = allInFront && projector.inFront(c);
    if (!fill.picture) {
        context.setFillColor(fill.color);
        context.fillPath(outline);
    } else if (allInFront) {
        // The picture's top left, top right and bottom left corners on their projections.
        const cg::Point tl = projector.project(camera[3]), tr = projector.project(camera[2]),
                        bl = projector.project(camera[0]);
        const double w = fill.picture->width(), h = fill.picture->height();
        context.clipToPath(outline);
        // Maps picture (0, 0) to tl, (w, 0) to tr and (0, h) to bl: w = h = 100, tl = (10, 10), tr
        // = (110, 10) and bl = (10, 60) give an x scale of 1 and a y scale of 0.5.
        context.concatCTM(cg::AffineTransform::make((tr.x - tl.x) / w, (tr.y - tl.y) / w, (bl.x - tl.x) / h,
                                                    (bl.y - tl.y) / h, tl.x, tl.y));
        context.drawImage(*fill.picture, {{0, 0}, {w, h}});
    } else {
        // Cut by the near plane: the part in front as coverage, then its picture along each pixel's ray.
        context.setFillColor(ca::Color::make(1, 1, 1, 1));
        context.fillPath(outline);
    }
    context.restoreGState();
    if (fill.picture && !allInFront) {
        // camera[3] is the top left, camera[2] the top right and camera[0] the bottom left,
        // matching PictureOnPlane's parallelogram.
        canvas.shadeScratch(box, PictureOnPlane(*fill.picture, camera[3], camera[2] - camera[3],
                                                camera[0] - camera[3], projector));
    }
    // Composites the scratch pixels into the scene under the depth test and clears them.
    canvas.merge(box, projector.planeDepth(normal, offset));
}

void drawSphere(drawing::DepthCanvas& canvas, const scn::SCNSphere& sphere, const Mat& world,
                const Projector& projector, const Fill& fill) {
    const Vec centre = projector.toCamera(world.point({0, 0, 0}));
    // A sphere whose centre is not in front of the near plane is skipped whole.
    if (!projector.inFront(centre)) return;
    // Largest axis scale, so a non-uniformly scaled sphere still draws as a round disc.
    const double scale =
        std::max({world.column(0).length(), world.column(1).length(), world.column(2).length()});
    // Projected radius in points: focal 519.6, radius 0.1 m, scale 1 and 2 m away give about 26.
    const double radius = projector.focal() * sphere.radius * scale / -centre.z;
    const cg::Point p = projector.project(centre);
    if (!(radius > 0) || !finite(p) || !std::isfinite(radius)) return;
    const drawing::PixelBox box = canvas.box(p.x - radius, p.y - radius, p.x + radius, p.y + radius);
    if (box.isEmpty()) return;
    cg::Path disc;
    disc.addEllipseInRect({{p.x - radius, p.y - radius}, {2 * radius, 2 * radius}});
    cg::Context& context = canvas.begin(box);
    context.saveGState();
    context.setFillColor(fill.color);
    context.fillPath(disc);
    context.restoreGState();
    // Depth of the sphere's near surface under each pixel rather than of a flat disc, so a plane
    // through the sphere hides only the part behind it.
    canvas.merge(box, drawing::SurfaceDepth::sphere(p, radius, -centre.z, sphere.radius * scale));
}

void drawText(drawing::DepthCanvas& canvas, const scn::SCNText& text, const Mat& world,
              const Projector& projector, const Fill& fill) {
    // An empty string, a box without height or a corner behind the near plane draws nothing; text
    // is never clipped.
    if (text.string.empty()) return;
    const scn::SCNBoundingBox box = text.boundingBox();
    const double height = double(box.max.y) - box.min.y;
    if (!(height > 0)) return;
    const Vec bottomLeft = projector.toCamera(world.point({box.min.x, box.min.y, 0}));
    const Vec bottomRight = projector.toCamera(world.point({box.max.x, box.min.y, 0}));
    const Vec topLeft = projector.toCamera(world.point({box.min.x, box.max.y, 0}));
    if (!projector.inFront(bottomLeft) || !projector.inFront(topLeft) || !projector.inFront(bottomRight))
        return;
    const Vec normal = (bottomRight - bottomLeft).cross(topLeft - bottomLeft);
    if (normal.length() == 0) return;
    const double offset = normal.dot(bottomLeft);
    if (!fill.doubleSided && offset >= 0) return;
    if (offset == 0) return;
    const cg::Point top = projector.project(topLeft), bottom = projector.project(bottomLeft);
    const double pixels = std::hypot(top.x - bottom.x, top.y - bottom.y);
    // Font size scaled by the projected box height: a box 12 high at font size 10, projected 60
    // points tall, gives 50 points.
    const double pointSize = pixels * text.fontSize / height;
    // Text under half a point is skipped.
    if (!finite(top) || !(pointSize > 0.5) || !std::isfinite(pointSize)) return;
    // Upright, its line box's top left where the box's top left or bottom left lands; as wide as the
    // box at that size, with room for glyphs that reach out of their advance.
    const cg::Point origin{std::min(top.x, bottom.x), std::min(top.y, bottom.y)};
    const double width = (double(box.max.x) - box.min.x) * pointSize / text.fontSize,
                 margin = pointSize / 2 + 2;
    const drawing::PixelBox pixelBox = canvas.box(
        origin.x - margin, origin.y - margin, origin.x + 1.5 * width + margin, origin.y + pixels + margin);
    if (pixelBox.isEmpty()) return;
    cg::Context& context = canvas.begin(pixelBox);
    context.saveGState();
    context.setFillColor(fill.color);
    context.showText(text.string, origin, text.fontName, pointSize);
    context.restoreGState();
    // The text's plane gives its depth, as for a face.
    canvas.merge(pixelBox, projector.planeDepth(normal, offset));
}

// One surface of the scene: a face of a node's shape, or its sphere or text whole.
struct Surface {
    int order = 0;
    double distance = 0;
    std::size_t sequence = 0;  // tree order, for ties
    // Points into drawRect's drawables vector, which must not grow once the surfaces are built.
    const Drawable* drawable = nullptr;
    std::optional<Face> face;
};

// Pixels per point of the context's current transform (1 when it has no sensible scale).
double pixelScale(const cg::AffineTransform& ctm) {
    // Square root of the determinant, the area scale: a 2x transform has determinant 4 and gives
    // 2; results are clamped to 1 to 4.
    const double scale = std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
    return std::isfinite(scale) && scale > 0 ? std::clamp(scale, 1.0, 4.0) : 1.0;
}

}  // namespace

std::optional<cg::Point> ARSCNView::projectPoint(const scn::SCNVector3& point) const {
    if (!pointOfView_) return std::nullopt;
    // The view transform is the inverse of the point of view's world transform; a singular one
    // projects nothing.
    const auto view = inverse(pointOfView_->worldTransform());
    if (!view) return std::nullopt;
    const Projector projector(bounds(), *view);
    const Vec camera = projector.toCamera({point.x, point.y, point.z});
    if (!projector.inFront(camera)) return std::nullopt;
    return projector.project(camera);
}

void ARSCNView::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = ui::UIGraphicsGetCurrentContext();
    if (!context) return;
    // The backdrop is painted first in any case, so a view with no scene or camera still shows it.
    context->saveGState();
    context->setFillColor(backdropColor());
    context->fillRect(bounds());
    context->restoreGState();
    if (!scene_ || !pointOfView_) return;
    const scn::SCNMatrix4 cameraWorld = pointOfView_->worldTransform();
    const auto view = inverse(cameraWorld);
    if (!view) return;
    // The camera's world transform serves billboards and distances; view, its inverse, serves
    // projection.
    const Mat camera = Mat::from(cameraWorld);
    const Projector projector(bounds(), *view);

    std::vector<Drawable> drawables;
    // The root starts at identity, so world transforms here are in scene root space.
    collect(*scene_->rootNode(), Mat{}, camera, drawables, 0);
    // Surfaces by rendering order, then farthest first; the depth test decides which of them hides the
    // other where they overlap.
    std::vector<Surface> surfaces;
    for (const auto& d : drawables) {
        const auto& geometry = *d.node->geometry();
        // Spheres and text sort as one surface at the node's distance; other shapes give one
        // surface per face, sorted by the face centre's distance, so a box's far faces paint
        // before its near ones.
        if (dynamic_cast<const scn::SCNSphere*>(&geometry) || dynamic_cast<const scn::SCNText*>(&geometry)) {
            // sequence is the index before the push, in tree order, which makes the sort a total
            // order.
            surfaces.push_back({d.order, d.distance, surfaces.size(), &d, std::nullopt});
            continue;
        }
        for (const auto& face : facesOf(geometry)) {
            surfaces.push_back(
                {d.order, projector.toCamera(d.world.point(face.c)).length(), surfaces.size(), &d, face});
        }
    }
    std::sort(surfaces.begin(), surfaces.end(), [](const Surface& a, const Surface& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });

    // The canvas resolution follows the context's scale, so a 2x context gets twice the pixels per
    // point.
    const double scale = pixelScale(context->getCTM());
    // The canvas is kept between frames; reset reallocates only when the pixel size changes.
    if (!canvas_) canvas_ = std::make_shared<drawing::DepthCanvas>();
    drawing::DepthCanvas& canvas = *canvas_;
    canvas.reset(bounds(), scale);
    // Zero-sized or oversized bounds give an empty canvas, and only the backdrop shows.
    if (canvas.isEmpty()) return;
    for (const auto& surface : surfaces) {
        const Drawable& d = *surface.drawable;
        const auto& geometry = *d.node->geometry();
        // fillOf is read again for every surface, so each face of a box gets the same first
        // material.
        const Fill fill = fillOf(geometry);
        if (surface.face) {
            drawFace(canvas, *surface.face, d.world, projector, fill);
        } else if (const auto* sphere = dynamic_cast<const scn::SCNSphere*>(&geometry)) {
            drawSphere(canvas, *sphere, d.world, projector, fill);
        } else if (const auto* text = dynamic_cast<const scn::SCNText*>(&geometry)) {
            drawText(canvas, *text, d.world, projector, fill);
        }
    }
    const cg::Image& image = canvas.image();
    // Drawn at its size in points, pixels divided by scale, so it covers the bounds.
    context->drawImage(image, {bounds().origin, {image.width() / scale, image.height() / scale}});
}

cg::Image ARSCNView::snapshot() {
    const cg::Rect b = bounds();
    // One pixel per point, sides rounded up; an empty image is returned as it is.
    cg::Image image(static_cast<int>(std::ceil(b.size.width)), static_cast<int>(std::ceil(b.size.height)));
    if (image.isEmpty()) return image;
    cg::CairoContext context(image);
    // Moves the bounds' origin to the image's top left.
    context.concatCTM(cg::AffineTransform::makeTranslation(-b.origin.x, -b.origin.y));
    displayInContext(context);
    return image;
}

}  // namespace arkit
