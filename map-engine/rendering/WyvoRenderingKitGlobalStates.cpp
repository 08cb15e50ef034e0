/*
 * Holds the function-local static that sharedInstance returns and the test reset that sets both
 * hide switches back to true.
 */
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"

namespace wyvo {

WyvoRenderingKitGlobalStates& WyvoRenderingKitGlobalStates::sharedInstance() {
    static WyvoRenderingKitGlobalStates states;
    return states;
}

void WyvoRenderingKitGlobalStates::resetForTesting() {
    setHideMapTextLabels(true);
    setHideMapImageLabels(true);
}

}  // namespace wyvo
