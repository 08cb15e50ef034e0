#pragma once
// A 4x4 homogeneous transform in the platform's row-vector form: a point (x, y, z, 1) times the matrix.
// The affine transform (a, b, c, d, tx, ty) sits in it as m11 = a, m12 = b, m21 = c, m22 = d,
// m41 = tx, m42 = ty, the rest as in the identity.
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"

namespace ca {

using cg::Float;

struct Transform3D {
    Float m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    Float m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    Float m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    Float m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D makeTranslation(Float tx, Float ty, Float tz);
    static Transform3D makeScale(Float sx, Float sy, Float sz);
    // A rotation by `angle` radians about the axis (x, y, z); a zero axis gives the identity.
    static Transform3D makeRotation(Float angle, Float x, Float y, Float z);
    static Transform3D makeAffineTransform(const cg::AffineTransform& t);

    // a then b: concat(a, b).apply(p) == b.apply(a.apply(p)).
    static Transform3D concat(const Transform3D& a, const Transform3D& b);

    // Each of these puts the new operation before the existing transform, as the affine ones do.
    Transform3D translate(Float tx, Float ty, Float tz) const;
    Transform3D scale(Float sx, Float sy, Float sz) const;
    Transform3D rotate(Float angle, Float x, Float y, Float z) const;

    // The inverse; a singular transform is returned unchanged with *invertible (when given) false.
    Transform3D inverted(bool* invertible = nullptr) const;

    bool isIdentity() const { return *this == identity(); }
    // True when the transform is exactly the embedding of an affine transform.
    bool isAffine() const;
    // The 2-D part (m11, m12, m21, m22, m41, m42); exact for an affine transform.
    cg::AffineTransform affineTransform() const;

    // The point (x, y, 0) transformed, divided by w (a w of 0 leaves x and y undivided).
    cg::Point apply(cg::Point p) const;

    bool operator==(const Transform3D&) const = default;
};

}  // namespace ca
