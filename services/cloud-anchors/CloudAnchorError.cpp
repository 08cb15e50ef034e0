/*
 * Builds error objects in the client's own domain, and wraps one in an exception whose message is
 * its description.
 */
#include "services/cloud-anchors/CloudAnchorError.hpp"

namespace wyvo {

ns::Error makeCloudAnchorError(CloudAnchorErrorCode code, std::string description) {
    return ns::Error{kCloudAnchorErrorDomain, static_cast<long long>(code), std::move(description)};
}

CloudAnchorError::CloudAnchorError(ns::Error error)
    : std::runtime_error(error.description), error_(std::move(error)) {}

}  // namespace wyvo
