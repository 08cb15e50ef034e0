#pragma once

// Small pieces the localization, screen and entry-object tests share.

#include <string>
#include <vector>

#include "ar/common/LocalizationState.hpp"
#include "ar/localization/ARLocalizable.hpp"
#include "platform/scene/Simd.hpp"

namespace wyvo::testing {

// A move by (x, y, z), nothing else.
inline scn::simd_float4x4 translation(float x, float y, float z) {
    auto m = scn::matrix_identity_float4x4;
    m.columns[3] = {x, y, z, 1};
    return m;
}

// A stored anchor known by its cloud id alone.
inline ARAnchorItemData anchor(const std::string& id) { return ARAnchorItemData{id, {}, {}}; }

// The state as the tests print and compare it.
inline std::string stateText(const LocalizationState& state) {
    switch (state.kind()) {
        case LocalizationState::Kind::error:
            return "error: " + state.error()->description();
        case LocalizationState::Kind::fetchingAnchors:
            return "fetchingAnchors";
        case LocalizationState::Kind::localizing:
            return "localizing";
        case LocalizationState::Kind::localized:
            return "localized";
        case LocalizationState::Kind::finished:
            return "finished";
    }
    return "?";
}

// A localizer that sets up at once and does nothing else: for tests of the side that never needs one.
class IdleLocalizer : public ARLocalizable {
  public:
    using ARLocalizable::setupLocalization;
    void setupLocalization(OnError, SetupCompletion completion) override { completion(nullptr); }
    void updateFrame(const arkit::ARFrame&) override {}
    ResolveBatch resolveAnchors(const std::vector<ARAnchorItemData>&, OnLocalizationSuccess) override {
        return 0;
    }
    void stopResolvingAnchors() override {}
    void stopResolvingAnchors(ResolveBatch) override {}
    void cleanup() override {}
};

}  // namespace wyvo::testing
