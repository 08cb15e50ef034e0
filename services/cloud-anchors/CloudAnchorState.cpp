/*
 * Names each resolve state as its enumerator is spelled; a value outside the enumeration falls out
 * of the switch to "unknown".
 */
#include "services/cloud-anchors/CloudAnchorState.hpp"

namespace wyvo {

const char* toString(CloudAnchorState state) {
    switch (state) {
        case CloudAnchorState::success:
            return "success";
        case CloudAnchorState::errorInternal:
            return "errorInternal";
        case CloudAnchorState::errorNotAuthorized:
            return "errorNotAuthorized";
        case CloudAnchorState::errorCloudIdNotFound:
            return "errorCloudIdNotFound";
    }
    return "unknown";
}

}  // namespace wyvo
