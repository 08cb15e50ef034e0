#pragma once
// The AR layer's own error. Every case has a user-facing `description`; the localized description
// is the platform's generic text for an error of this type, as for any error that supplies none.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.hpp"

namespace wyvo {

class QXError {
  public:
    // In declaration order; the number of a case is its code in the generic error text.
    enum class Kind {
        failedToInitialiseIndoorMap,
        failedToInitializeAR,
        failedToLocalize,
        generic,
        timeout,
        noInternetConnection,
        mapUnavailable,
    };

    static QXError failedToInitialiseIndoorMap(std::optional<std::string> message);
    static QXError failedToInitializeAR(std::optional<std::string> message);
    static QXError failedToLocalize(std::optional<std::string> message);
    // `error` is shared, not copied; a null error reads as one without a description.
    static QXError generic(std::shared_ptr<const ns::Error> error);
    static QXError timeout();
    static QXError noInternetConnection();
    static QXError mapUnavailable();

    Kind kind() const { return kind_; }
    // The message of the three cases that carry one (absent otherwise or when not given).
    const std::optional<std::string>& message() const { return message_; }
    // The wrapped error of `generic` (null otherwise).
    const std::shared_ptr<const ns::Error>& error() const { return error_; }

    // The user-facing text of the case.
    std::string description() const;
    // "The operation couldn’t be completed. (WyvoARKit.QXError error N.)" with N the case number.
    std::string localizedDescription() const;
    // The error as a general platform error: domain "WyvoARKit.QXError", the case number as code and
    // the generic text as description.
    ns::Error asError() const;

    static constexpr const char* kDomain = "WyvoARKit.QXError";

  private:
    QXError(Kind kind, std::optional<std::string> message, std::shared_ptr<const ns::Error> error)
        : kind_(kind), message_(std::move(message)), error_(std::move(error)) {}

    Kind kind_;
    std::optional<std::string> message_;
    std::shared_ptr<const ns::Error> error_;
};

}  // namespace wyvo
