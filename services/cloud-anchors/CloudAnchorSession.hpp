#pragma once
// A session of the cloud-anchor service client: it authenticates with a token, is configured with the
// cloud-anchor mode, is fed the AR session's camera frames and resolves stored anchors by id.
//
// Threads: a session may be created, given its token and configured on a background thread, then
// handed to the main thread, which feeds frames and starts resolves from then on. Resolve completions
// arrive on the main queue (ResolveCloudAnchorFuture). Destroying a session makes its futures inert.
#include <memory>
#include <optional>
#include <string>

#include "platform/arkit/ARFrame.hpp"
#include "platform/foundation/Error.hpp"
#include "services/cloud-anchors/ResolveCloudAnchorFuture.hpp"

namespace wyvo {

enum class CloudAnchorMode {
    disabled = 0,
    enabled = 1,
};

struct CloudAnchorSessionConfiguration {
    CloudAnchorMode cloudAnchorMode = CloudAnchorMode::disabled;
};

// What the session made of a frame.
struct CloudAnchorFrame {
    double timestamp = 0;
};

class CloudAnchorSession {
  public:
    virtual ~CloudAnchorSession() = default;

    // The token that authenticates the session's calls to the service (passed on as it is).
    virtual void setAuthToken(const std::string& token) = 0;
    // Applies a configuration. Nothing is returned: a refusal leaves an error object in `error`; a
    // configuration that is taken leaves `error` as it was.
    virtual void setConfiguration(const CloudAnchorSessionConfiguration& configuration,
                                  std::optional<ns::Error>& error) = 0;
    // Takes a camera frame. Throws CloudAnchorError when the frame is refused.
    virtual CloudAnchorFrame update(const arkit::ARFrame& frame) = 0;
    // Starts resolving the anchor with that id. Throws CloudAnchorError when the resolve is refused.
    virtual std::shared_ptr<ResolveCloudAnchorFuture> resolveCloudAnchor(
        const std::string& cloudIdentifier, ResolveCloudAnchorFuture::Completion completion) = 0;
};

}  // namespace wyvo
