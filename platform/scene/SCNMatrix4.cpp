/*
 * Keeps matrices as floats but does the arithmetic in doubles: inputs are widened, then
 * multiplied, built or inverted, then narrowed to float once at the end. Every composing function
 * ends in SCNMatrix4Mult, which swaps its arguments into the column-vector product. The simd
 * helpers convert to SCNMatrix4 and reuse these functions, so all of them share one element order.
 */
#include "platform/scene/SCNMatrix4.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace scn {
namespace {

using Mat = std::array<double, 16>;

Mat widen(const SCNMatrix4& a) {
    Mat r{};
    for (std::size_t i = 0; i < 16; ++i) r[i] = a.m[i];
    return r;
}

SCNMatrix4 narrow(const Mat& a) {
    SCNMatrix4 r;
    for (std::size_t i = 0; i < 16; ++i) r.m[i] = static_cast<float>(a[i]);
    return r;
}

// Column-vector product p * q (q applied first), in double precision.
Mat product(const Mat& p, const Mat& q) {
    Mat r{};
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t row = 0; row < 4; ++row) {
            double sum = 0;
            // Row `row` of p dotted with column c of q, each element (column, row) read at
            // column*4+row.
            for (std::size_t k = 0; k < 4; ++k) sum += p[k * 4 + row] * q[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    return r;
}

}  // namespace

bool SCNMatrix4IsIdentity(const SCNMatrix4& m) {
    return m == SCNMatrix4Identity;
}

bool SCNMatrix4EqualToMatrix4(const SCNMatrix4& a, const SCNMatrix4& b) {
    return a == b;
}

SCNMatrix4 SCNMatrix4MakeTranslation(float tx, float ty, float tz) {
    SCNMatrix4 r = SCNMatrix4Identity;
    r.at(3, 0) = tx;
    r.at(3, 1) = ty;
    r.at(3, 2) = tz;
    return r;
}

SCNMatrix4 SCNMatrix4MakeScale(float sx, float sy, float sz) {
    SCNMatrix4 r = SCNMatrix4Identity;
    r.at(0, 0) = sx;
    r.at(1, 1) = sy;
    r.at(2, 2) = sz;
    return r;
}

SCNMatrix4 SCNMatrix4MakeRotation(float angle, float x, float y, float z) {
    double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // A zero-length axis, or one whose length overflows, gives identity instead of a division by
    // zero.
    if (len == 0 || !std::isfinite(len)) return SCNMatrix4Identity;
    double ux = x / len, uy = y / len, uz = z / len;
    double c = std::cos(double(angle)), s = std::sin(double(angle)), t = 1 - c;
    Mat r{};
    // Column 0
    r[0] = t * ux * ux + c;
    // The axis is normalised first, so (0,0,2) acts like (0,0,1). For π/2 about z, column 0
    // becomes (0,1,0): x is carried onto y.
    r[1] = t * ux * uy + s * uz;
    r[2] = t * ux * uz - s * uy;
    // Column 1
    r[4] = t * ux * uy - s * uz;
    r[5] = t * uy * uy + c;
    r[6] = t * uy * uz + s * ux;
    // Column 2
    r[8] = t * ux * uz + s * uy;
    r[9] = t * uy * uz - s * ux;
    r[10] = t * uz * uz + c;
    // The other entries of row 3 and column 3 stay 0 from the zero-initialised array, so only the
    // corner needs setting.
    r[15] = 1;
    return narrow(r);
}

SCNMatrix4 SCNMatrix4Mult(const SCNMatrix4& a, const SCNMatrix4& b) {
    // The arguments are swapped because "a, then b" is the column-vector product b * a.
    return narrow(product(widen(b), widen(a)));
}

SCNMatrix4 SCNMatrix4Rotate(const SCNMatrix4& m, float angle, float x, float y, float z) {
    // The rotation is the first argument, so it is applied before m.
    return SCNMatrix4Mult(SCNMatrix4MakeRotation(angle, x, y, z), m);
}

SCNMatrix4 SCNMatrix4Translate(const SCNMatrix4& m, float tx, float ty, float tz) {
    // The translation is the second argument, so it is applied after m.
    return SCNMatrix4Mult(m, SCNMatrix4MakeTranslation(tx, ty, tz));
}

std::optional<SCNMatrix4> SCNMatrix4Invert(const SCNMatrix4& matrix) {
    const Mat a = widen(matrix);
    // Non-finite input is rejected before elimination, where it would only spread NaN.
    for (double v : a)
        if (!std::isfinite(v)) return std::nullopt;
    // Gauss-Jordan elimination with partial pivoting on [A | I], rows of A read from columns.
    double w[4][8];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            // Elements are read transposed, so w holds A row by row with the identity beside it.
            w[row][col] = a[static_cast<std::size_t>(col * 4 + row)];
            w[row][col + 4] = row == col ? 1 : 0;
        }
    double scale = 0;
    for (double v : a) scale = std::max(scale, std::abs(v));
    // The zero threshold is relative to the largest entry: with a largest entry of 1000, any pivot
    // of magnitude 1e-9 or less makes the matrix count as singular.
    const double tiny = scale * 1e-12;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::abs(w[row][col]) > std::abs(w[pivot][col])) pivot = row;
        if (std::abs(w[pivot][col]) <= tiny) return std::nullopt;
        if (pivot != col)
            for (int k = 0; k < 8; ++k) std::swap(w[pivot][k], w[col][k]);
        const double d = w[col][col];
        // Dividing the pivot row makes the pivot exactly 1.
        for (int k = 0; k < 8; ++k) w[col][k] /= d;
        for (int row = 0; row < 4; ++row) {
            if (row == col || w[row][col] == 0) continue;
            const double f = w[row][col];
            // Every other row, above and below, is cleared in this column (Gauss-Jordan), so no
            // back-substitution step is needed.
            for (int k = 0; k < 8; ++k) w[row][k] -= f * w[col][k];
        }
    }
    Mat inv{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) inv[static_cast<std::size_t>(col * 4 + row)] = w[row][col + 4];
    SCNMatrix4 result = narrow(inv);
    // Narrowing to float can overflow even when every double was finite, so the result is checked
    // again.
    for (float v : result.m)
        if (!std::isfinite(v)) return std::nullopt;
    return result;
}

SCNVector3 SCNMatrix4TransformPoint(const SCNMatrix4& m, const SCNVector3& p) {
    double out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = double(m.at(0, row)) * p.x + double(m.at(1, row)) * p.y + double(m.at(2, row)) * p.z +
                   double(m.at(3, row));
    // A w of 0 is left as is to avoid dividing by zero, and a w of 1 would change nothing.
    if (out[3] != 0 && out[3] != 1) {
        out[0] /= out[3];
        out[1] /= out[3];
        out[2] /= out[3];
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

SCNMatrix4 SCNMatrix4FromMat4(const simd_float4x4& mat) {
    SCNMatrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.at(c, row) = mat.columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)];
    return r;
}

simd_float4x4 SCNMatrix4ToMat4(const SCNMatrix4& m) {
    simd_float4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)] = m.at(c, row);
    return r;
}

simd_float4x4 simd_mul(const simd_float4x4& a, const simd_float4x4& b) {
    // Swapping the arguments into SCNMatrix4Mult makes simd_mul(a, b) the column-vector product a
    // * b.
    return SCNMatrix4ToMat4(SCNMatrix4Mult(SCNMatrix4FromMat4(b), SCNMatrix4FromMat4(a)));
}

simd_float4 simd_mul(const simd_float4x4& m, const simd_float4& v) {
    simd_float4 r;
    for (std::size_t row = 0; row < 4; ++row) {
        double sum = 0;
        // Each row sums column c scaled by v[c]; this is the ordinary matrix-by-column-vector
        // product.
        for (std::size_t c = 0; c < 4; ++c) sum += double(m.columns[c][row]) * v[c];
        r[row] = static_cast<float>(sum);
    }
    return r;
}

}  // namespace scn
