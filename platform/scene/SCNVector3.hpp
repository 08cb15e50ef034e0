#pragma once
// Three- and four-component vectors of 32-bit floats, as the scene graph stores positions,
// euler angles and scales. Arithmetic on them is added by the layers that need it.

namespace scn {

struct SCNVector3 {
    float x = 0, y = 0, z = 0;
};

struct SCNVector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

inline SCNVector3 SCNVector3Make(float x, float y, float z) {
    return {x, y, z};
}
inline SCNVector4 SCNVector4Make(float x, float y, float z, float w) {
    return {x, y, z, w};
}

// Exact, component-wise equality (no tolerance).
inline bool SCNVector3EqualToVector3(const SCNVector3& a, const SCNVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline const SCNVector3 SCNVector3Zero{0, 0, 0};

}  // namespace scn
