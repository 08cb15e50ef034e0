#pragma once
// The cloud-anchor localizer: it fetches a session token from the token service, opens and configures
// a cloud-anchor session with it, feeds the session every camera frame and resolves stored anchors.
// Which resolved anchor wins and when to relocalize is the caller's business.
//
// The set-up works in the background: it asks for the token (TokenService::shared(), read at each
// set-up), creates the session, gives it the token and turns its cloud-anchor mode on, then hands the
// session to the main queue, where it replaces the one held before. Frames and resolves use the session
// only on the main thread, so a set-up's session is in use once the main queue has run past its
// completion. Failures on the way are reported through onError as failedToInitializeAR, each set-up
// reporting at most one: the token request's error, the session creation's error (the localizer then
// keeps the session it had), or a refused configuration (the new session is kept and used all the same).
// The set-up itself never throws. A set-up still running when cleanup() is called stores nothing.
//
// Resolve successes reach the caller on the main queue, at most one per resolve and none once the
// resolve has been stopped or cleaned up. Without a session, frames are ignored and each anchor asked
// for is skipped with one console line.
#include <memory>

#include "ar/data/Networkable.hpp"
#include "ar/localization/ARLocalizable.hpp"
#include "services/cloud-anchors/CloudAnchorService.hpp"

namespace wyvo {

class CloudAnchorLocalization : public ARLocalizable {
  public:
    // `network` sends the token request; `cloudAnchors` opens the sessions. Throws std::invalid_argument
    // when either is null.
    CloudAnchorLocalization(std::shared_ptr<Networkable> network,
                            std::shared_ptr<CloudAnchorService> cloudAnchors);
    ~CloudAnchorLocalization() override;
    CloudAnchorLocalization(const CloudAnchorLocalization&) = delete;
    CloudAnchorLocalization& operator=(const CloudAnchorLocalization&) = delete;

    using ARLocalizable::setupLocalization;
    void setupLocalization(OnError onError, SetupCompletion completion) override;
    // Throws CloudAnchorError when the session refuses the frame.
    void updateFrame(const arkit::ARFrame& frame) override;
    // Throws CloudAnchorError at the first anchor the session refuses; later anchors are not asked for,
    // resolves started before go on.
    ResolveBatch resolveAnchors(const std::vector<ARAnchorItemData>& anchors,
                                OnLocalizationSuccess onLocalizationSuccess) override;
    // Cancels every pending resolve; the session stays.
    void stopResolvingAnchors() override;
    // Cancels the pending resolves of that batch; the session and the other resolves stay.
    void stopResolvingAnchors(ResolveBatch batch) override;
    // Releases the session, cancels every pending resolve and prints one line.
    void cleanup() override;

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::shared_ptr<Networkable> network_;
    std::shared_ptr<CloudAnchorService> cloudAnchors_;
};

}  // namespace wyvo
