/*
 * Builds, combines, inverts and applies 4x4 transforms kept as sixteen named fields. Matrix work
 * goes through a row-major array copy (toMatrix, fromMatrix) so that products and elimination can
 * loop over indices. Points are row vectors, so concat multiplies a by b to make a act first, and
 * translate, scale and rotate put their new matrix on the left. apply and affineTransform use only
 * the entries that act on a point with z = 0.
 */
#include "platform/graphics/Transform3D.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace ca {

namespace {

using Matrix = std::array<std::array<Float, 4>, 4>;

Matrix toMatrix(const Transform3D& t) {
    return {{{t.m11, t.m12, t.m13, t.m14},
             {t.m21, t.m22, t.m23, t.m24},
             {t.m31, t.m32, t.m33, t.m34},
             {t.m41, t.m42, t.m43, t.m44}}};
}

Transform3D fromMatrix(const Matrix& m) {
    return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
            m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}

}  // namespace

Transform3D Transform3D::makeTranslation(Float tx, Float ty, Float tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(Float sx, Float sy, Float sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(Float angle, Float x, Float y, Float z) {
    const Float len = std::sqrt(x * x + y * y + z * z);
    // A zero or non-finite axis length cannot be normalized, so the result is the identity. E.g.
    // axis (0, 0, 2) normalizes to (0, 0, 1), which leaves only the cosine and sine terms in m11,
    // m12, m21 and m22.
    if (len == 0 || !std::isfinite(len)) return identity();
    x /= len;
    y /= len;
    z /= len;
    const Float s = std::sin(angle), c = std::cos(angle), k = 1 - c;
    Transform3D t;
    // Row-vector form: about z this gives m11 = cos, m12 = sin, m21 = -sin, m22 = cos, the same
    // rotation direction as cg::AffineTransform::makeRotation.
    t.m11 = x * x * k + c;
    t.m12 = x * y * k + z * s;
    t.m13 = x * z * k - y * s;
    t.m21 = y * x * k - z * s;
    t.m22 = y * y * k + c;
    t.m23 = y * z * k + x * s;
    t.m31 = z * x * k + y * s;
    t.m32 = z * y * k - x * s;
    t.m33 = z * z * k + c;
    return t;
}

Transform3D Transform3D::makeAffineTransform(const cg::AffineTransform& a) {
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& a, const Transform3D& b) {
    const Matrix x = toMatrix(a), y = toMatrix(b);
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += x[i][k] * y[k][j];
    return fromMatrix(r);
}

Transform3D Transform3D::translate(Float tx, Float ty, Float tz) const {
    return concat(makeTranslation(tx, ty, tz), *this);
}

Transform3D Transform3D::scale(Float sx, Float sy, Float sz) const {
    return concat(makeScale(sx, sy, sz), *this);
}

Transform3D Transform3D::rotate(Float angle, Float x, Float y, Float z) const {
    return concat(makeRotation(angle, x, y, z), *this);
}

Transform3D Transform3D::inverted(bool* invertible) const {
    // Gauss-Jordan elimination with partial pivoting.
    Matrix m = toMatrix(*this);
    Matrix inv{};
    for (int i = 0; i < 4; ++i) inv[i][i] = 1;
    for (int col = 0; col < 4; ++col) {
        // Picks the row with the largest entry in this column to limit rounding error. A zero or
        // non-finite best pivot means the matrix is singular, and the input is returned unchanged.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        const Float p = m[pivot][col];
        if (p == 0 || !std::isfinite(p)) {
            if (invertible) *invertible = false;
            return *this;
        }
        // Every row operation is done on m and inv alike, so once m becomes the identity, inv
        // holds the inverse. E.g. makeScale(2, 4, 1): the pivots 2 and 4 divide their rows, which
        // gives 0.5 and 0.25 on the diagonal.
        std::swap(m[pivot], m[col]);
        std::swap(inv[pivot], inv[col]);
        for (int j = 0; j < 4; ++j) {
            m[col][j] /= p;
            inv[col][j] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const Float f = m[r][col];
            if (f == 0) continue;
            for (int j = 0; j < 4; ++j) {
                m[r][j] -= f * m[col][j];
                inv[r][j] -= f * inv[col][j];
            }
        }
    }
    // Tiny pivots can overflow to infinity or NaN in the result, and such an inverse is reported
    // as not invertible.
    const Transform3D result = fromMatrix(inv);
    const Matrix check = toMatrix(result);
    for (const auto& row : check)
        for (Float v : row)
            if (!std::isfinite(v)) {
                if (invertible) *invertible = false;
                return *this;
            }
    if (invertible) *invertible = true;
    return result;
}

bool Transform3D::isAffine() const {
    // Exact comparisons: any nonzero perspective, z or depth entry, even a rounding residue, makes
    // the transform non-affine.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 &&
           m43 == 0 && m44 == 1;
}

cg::AffineTransform Transform3D::affineTransform() const {
    return {m11, m12, m21, m22, m41, m42};
}

cg::Point Transform3D::apply(cg::Point p) const {
    const Float x = p.x * m11 + p.y * m21 + m41;
    const Float y = p.x * m12 + p.y * m22 + m42;
    // w comes from the perspective column; z is 0, so the third row plays no part. A w of 0 is
    // left undivided so that nothing is divided by zero, and a w of 1 skips the division.
    const Float w = p.x * m14 + p.y * m24 + m44;
    if (w == 0 || w == 1) return {x, y};
    return {x / w, y / w};
}

}  // namespace ca
