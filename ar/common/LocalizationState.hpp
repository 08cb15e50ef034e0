#pragma once
// What the host hears about a localization: one of five states, the first carrying the error.
// States have no equality; receivers look at kind() (and error() for `error`).
#include <optional>

#include "ar/common/QXError.hpp"

namespace wyvo {

class LocalizationState {
  public:
    enum class Kind { error, fetchingAnchors, localizing, localized, finished };

    static LocalizationState error(QXError error) { return LocalizationState(Kind::error, std::move(error)); }
    static LocalizationState fetchingAnchors() {
        return LocalizationState(Kind::fetchingAnchors, std::nullopt);
    }
    static LocalizationState localizing() { return LocalizationState(Kind::localizing, std::nullopt); }
    static LocalizationState localized() { return LocalizationState(Kind::localized, std::nullopt); }
    static LocalizationState finished() { return LocalizationState(Kind::finished, std::nullopt); }

    Kind kind() const { return kind_; }
    // The payload of `error`; absent for the other states.
    const std::optional<QXError>& error() const { return error_; }

  private:
    LocalizationState(Kind kind, std::optional<QXError> error) : kind_(kind), error_(std::move(error)) {}
    Kind kind_;
    std::optional<QXError> error_;
};

}  // namespace wyvo
