#pragma once
// How a resolve ended, as the service reports it with its completion.

namespace wyvo {

enum class CloudAnchorState {
    success,               // the anchor was found; the completion carries it
    errorInternal,         // the service failed
    errorNotAuthorized,    // the session's token was not accepted
    errorCloudIdNotFound,  // the service knows no anchor with that id
};

const char* toString(CloudAnchorState state);

}  // namespace wyvo
