#pragma once
// Checks the scene tests share.
#include <gtest/gtest.h>

#include "platform/scene/SCNVector3.hpp"

namespace scn::test {

// Equal within `eps` in x, y and z.
inline void expectNear(const SCNVector3& actual, const SCNVector3& expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

}  // namespace scn::test
