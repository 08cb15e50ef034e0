#pragma once
// A scriptable cloud-anchor service for unit tests.
//
// Every call on it or its sessions is written to a log, one line per call, in order:
//   "createSession" (a refused one: "createSession refused"), then for session number N (from 1):
//   "N.setAuthToken(<token>)", "N.setConfiguration(cloudAnchorMode=<0|1>)", "N.update(<timestamp>)",
//   "N.resolveCloudAnchor(<id>)", "N.cancel(<id>)" (every cancel() call), "N.destroyed".
// Refusals hold until they are lifted with nullopt. Resolves complete only when the test says so;
// completions reach the main queue like any session's (ResolveCloudAnchorFuture).
//
// Safe to use from any thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.hpp"
#include "platform/scene/Simd.hpp"
#include "services/cloud-anchors/CloudAnchorService.hpp"

namespace wyvo {

class FakeCloudAnchorService : public CloudAnchorService {
  public:
    FakeCloudAnchorService();
    ~FakeCloudAnchorService() override;

    std::shared_ptr<CloudAnchorSession> createSession() override;

    // createSession throws CloudAnchorError with this error.
    void refuseCreation(std::optional<ns::Error> error);
    // setConfiguration leaves this error in the slot.
    void refuseConfiguration(std::optional<ns::Error> error);
    // update throws CloudAnchorError with this error.
    void refuseFrames(std::optional<ns::Error> error);
    // resolveCloudAnchor of this id throws CloudAnchorError with this error.
    void refuseResolve(const std::string& cloudIdentifier, std::optional<ns::Error> error);

    // Completes the oldest pending resolve of that id (of any session): with an anchor at `transform`
    // when given, without one otherwise. The state defaults to success with an anchor and to
    // errorCloudIdNotFound without. False when no such resolve is pending.
    bool completeResolve(const std::string& cloudIdentifier, std::optional<scn::simd_float4x4> transform,
                         std::optional<CloudAnchorState> state = std::nullopt);

    std::vector<std::string> calls() const;
    // How many logged lines equal `call`.
    std::size_t count(std::string_view call) const;
    void clearCalls();
    std::size_t sessionsCreated() const;
    std::size_t sessionsAlive() const;
    // Every resolve started, in start order.
    std::vector<std::shared_ptr<ResolveCloudAnchorFuture>> futures() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace wyvo
