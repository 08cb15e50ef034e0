#pragma once
// A cloud-anchor service that resolves anchors from a scenario (CloudAnchorScenario) as the camera
// walks past them, for the example host and integration tests.
//
// A session resolves an anchor once the camera of the frames it is fed has stayed within the
// scenario's range of the anchor's true position for its dwell time (measured with the frames'
// timestamps; frames without normal tracking break the stay). The resolved pose is the true pose
// moved at most `translationError` metres sideways and turned at most `rotationErrorDegrees` about
// the vertical; the error is fixed by the seed and the anchor's id, so runs repeat exactly.
// Ids the scenario does not know never resolve. A session whose token is not the scenario's fails
// every resolve at once (no anchor, errorNotAuthorized). Resolves need the cloud-anchor mode on:
// without it they are refused (CloudAnchorError, cloudAnchorModeDisabled). Configurations are
// always taken.
//
// Safe to use from any thread; completions arrive on the main queue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/cloud-anchors/CloudAnchorScenario.hpp"
#include "services/cloud-anchors/CloudAnchorService.hpp"

namespace wyvo {

class SimulatedCloudAnchorService : public CloudAnchorService {
  public:
    explicit SimulatedCloudAnchorService(CloudAnchorScenario scenario);
    ~SimulatedCloudAnchorService() override;

    std::shared_ptr<CloudAnchorSession> createSession() override;
    const CloudAnchorScenario& scenario() const;

    // How a resolve ended, in the order the service ended them.
    struct Outcome {
        std::string cloudIdentifier;
        CloudAnchorState state;
        std::optional<scn::simd_float4x4> transform;  // the pose given out, on success
    };
    std::vector<Outcome> outcomes() const;

    // The pose the service gives out for that anchor (true pose and error), or nothing for an unknown id.
    std::optional<scn::simd_float4x4> resolvedPose(const std::string& cloudIdentifier) const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace wyvo
