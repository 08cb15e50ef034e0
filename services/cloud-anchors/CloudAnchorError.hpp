#pragma once
// A refusal by the cloud-anchor service client, thrown by the operations that can be refused
// (creating a session, updating it with a frame, starting a resolve). It carries the error object.
#include <stdexcept>

#include "platform/foundation/Error.hpp"

namespace wyvo {

// Codes of the errors the service client itself makes (domain kCloudAnchorErrorDomain).
enum class CloudAnchorErrorCode {
    sessionUnavailable = 1,    // no session could be created
    configurationRefused = 2,  // the configuration was not taken
    frameRefused = 3,          // the frame was not taken
    resolveRefused = 4,        // the resolve was not started
    cloudAnchorModeDisabled = 5,
};

inline constexpr const char* kCloudAnchorErrorDomain = "WyvoARKit.CloudAnchorError";

// An error object of the service client's domain.
ns::Error makeCloudAnchorError(CloudAnchorErrorCode code, std::string description);

class CloudAnchorError : public std::runtime_error {
  public:
    explicit CloudAnchorError(ns::Error error);
    const ns::Error& error() const noexcept { return error_; }

  private:
    ns::Error error_;
};

}  // namespace wyvo
