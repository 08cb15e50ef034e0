#pragma once
// The error record of the venue framework: an integer type, a message and a description.
#include <memory>
#include <optional>
#include <string>

namespace wyvo {

// Error types made by the venue framework itself (the map engine uses 1, 3, 5 and 6).
enum WyvoCoreErrorType : int {
    kWyvoErrorConfiguration = 20,  // the data service was not set up, or set up with bad values
    kWyvoErrorNotFound = 21,       // unknown venue or building id, missing bundle
    kWyvoErrorBadBundle = 22,      // a venue bundle that cannot be read
    kWyvoErrorNetwork = 23,        // the venue could not be fetched
};

class WyvoError {
public:
    // Either text may be absent. An error made with a description alone has no message.
    WyvoError(int type, std::optional<std::string> message, std::optional<std::string> description)
        : type_(type), message_(std::move(message)), description_(std::move(description)) {}

    static std::shared_ptr<WyvoError> initWithErrorType(int type, std::optional<std::string> message,
                                                        std::optional<std::string> description) {
        return std::make_shared<WyvoError>(type, std::move(message), std::move(description));
    }

    int type() const { return type_; }
    // Absent (empty) when the error was made without a message.
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& description() const { return description_; }
    // The message, or the description when there is no message; for logs and alerts.
    std::string text() const { return message_ ? *message_ : description_.value_or(std::string()); }

private:
    int type_;
    std::optional<std::string> message_;
    std::optional<std::string> description_;
};

using WyvoErrorPtr = std::shared_ptr<WyvoError>;

}  // namespace wyvo
