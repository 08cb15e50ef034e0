/*
 * Builds each QXError case through its named factory and turns a case into text: a case-specific
 * user message, the platform's generic text, or a platform error. The case number used in the
 * generic text and in the error code is the enumerator's position.
 */
#include "ar/common/QXError.hpp"

namespace wyvo {

QXError QXError::failedToInitialiseIndoorMap(std::optional<std::string> message) {
    // Only the three message-carrying cases store a message, and only `generic` stores a wrapped
    // error; every other factory leaves both empty.
    return {Kind::failedToInitialiseIndoorMap, std::move(message), nullptr};
}
QXError QXError::failedToInitializeAR(std::optional<std::string> message) {
    return {Kind::failedToInitializeAR, std::move(message), nullptr};
}
QXError QXError::failedToLocalize(std::optional<std::string> message) {
    return {Kind::failedToLocalize, std::move(message), nullptr};
}
QXError QXError::generic(std::shared_ptr<const ns::Error> error) {
    return {Kind::generic, std::nullopt, std::move(error)};
}
QXError QXError::timeout() {
    return {Kind::timeout, std::nullopt, nullptr};
}
QXError QXError::noInternetConnection() {
    return {Kind::noInternetConnection, std::nullopt, nullptr};
}
QXError QXError::mapUnavailable() {
    return {Kind::mapUnavailable, std::nullopt, nullptr};
}

std::string QXError::description() const {
    switch (kind_) {
        case Kind::failedToInitialiseIndoorMap:
            // With no message, the text ends in the space after "map".
            return "Failed to initalise indoor map " + message_.value_or("");
        case Kind::failedToInitializeAR:
            return "Failed to initialize AR. Please try again";
        case Kind::failedToLocalize:
            return "Failed to localize. " + message_.value_or("");
        case Kind::generic:
            // A null wrapped error adds nothing after the fixed sentence, which then ends in a
            // space.
            return "Your request could not be processed, please try again. " +
                   (error_ ? error_->localizedDescription() : std::string());
        case Kind::timeout:
            return "The request timed out. Please check the IP Address";
        case Kind::noInternetConnection:
            return "Please check your internet connection.";
        case Kind::mapUnavailable:
            return "AR map unavailable for the floor";
    }
    // Reached only when kind_ holds a value outside the enumerators.
    return {};
}

std::string QXError::localizedDescription() const {
    // Example: timeout is the fifth case, so its text ends "(WyvoARKit.QXError error 4.)".
    return "The operation couldn\u2019t be completed. (" + std::string(kDomain) + " error " +
           std::to_string(static_cast<int>(kind_)) + ".)";
}

ns::Error QXError::asError() const {
    // The code is the same case number as in the text, widened to long long.
    return {kDomain, static_cast<long long>(kind_), localizedDescription()};
}

}  // namespace wyvo
