#pragma once
// The localizer as the view model sees it: it sets up a cloud-anchor session, takes the AR session's
// camera frames and resolves stored anchors into poses in the AR world.
//
// Threads: setupLocalization may be called from any thread and does its work in the background;
// updateFrame, resolveAnchors, stopResolvingAnchors and cleanup are called on the main thread, and
// resolve successes are reported there. CloudAnchorLocalization checks this: a call from another thread
// stops the process with "CloudAnchorLocalization.<operation> must be called on the main thread".
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "ar/common/ARAnchorItem.hpp"
#include "ar/common/ARAnchorItemData.hpp"
#include "ar/common/QXError.hpp"
#include "platform/arkit/ARFrame.hpp"

namespace wyvo {

class ARLocalizable {
  public:
    using OnError = std::function<void(const QXError& error)>;
    // Called once when the set-up has ended: with null, or with what it threw.
    using SetupCompletion = std::function<void(std::exception_ptr error)>;
    // The stored id of the anchor that was asked for, and the pose it resolved to.
    using OnLocalizationSuccess =
        std::function<void(const std::string& anchorId, const ARAnchorItem& anchor)>;
    // Names the resolves of one resolveAnchors call, so that they can be stopped apart from the others.
    using ResolveBatch = std::uint64_t;

    virtual ~ARLocalizable() = default;

    // Sets up the cloud-anchor session in the background. `onError` is called (on a background thread)
    // for failures on the way and is not kept after `completion`, which is called on a background thread
    // too. By then a new session is on its way to the main queue: main-queue work queued after the
    // completion finds it in place.
    virtual void setupLocalization(OnError onError, SetupCompletion completion) = 0;
    // The same, awaited through a future (which rethrows what the set-up threw). A block of the global
    // queue must not wait for it (the set-up needs the global queue itself); use the completion there.
    std::future<void> setupLocalization(OnError onError);

    // Hands a camera frame to the session. May throw the session's error.
    virtual void updateFrame(const arkit::ARFrame& frame) = 0;
    // Starts one resolve per anchor, in order, and names them as one batch. May throw the session's
    // error; the resolves started before the throw go on, and only stopResolvingAnchors() ends them.
    virtual ResolveBatch resolveAnchors(const std::vector<ARAnchorItemData>& anchors,
                                        OnLocalizationSuccess onLocalizationSuccess) = 0;
    // Cancels every pending resolve.
    virtual void stopResolvingAnchors() = 0;
    // Cancels the pending resolves of one batch; the others go on.
    virtual void stopResolvingAnchors(ResolveBatch batch) = 0;
    // Releases the session and cancels every pending resolve.
    virtual void cleanup() = 0;
};

}  // namespace wyvo
