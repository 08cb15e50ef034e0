/*
 * Simulates the service from a scenario: a resolve succeeds only after the camera, tracked
 * normally, has stayed within resolveRange of the anchor for dwellTime seconds of frame time.
 * Sessions share one immutable scenario and an outcome log through Shared. Each session keeps its
 * token, mode, pending resolves and weak references to its started futures under its own mutex.
 * update checks proximity and completes resolves outside that lock with a pose carrying a fixed,
 * seeded error. resolveCloudAnchor throws unless cloud anchors are enabled, and fails at once
 * without the matching token.
 */
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"

#include <cmath>
#include <mutex>
#include <numbers>
#include <random>

#include "services/cloud-anchors/CloudAnchorError.hpp"

namespace wyvo {

// outcomes grows only when a complete call actually sends an outcome.
struct SimulatedCloudAnchorService::Shared {
    const CloudAnchorScenario scenario;
    mutable std::mutex mutex;
    std::vector<Outcome> outcomes;

    explicit Shared(CloudAnchorScenario s) : scenario(std::move(s)) {}

    void record(Outcome outcome) {
        std::lock_guard lock(mutex);
        outcomes.push_back(std::move(outcome));
    }

    // The true pose with the anchor's fixed error.
    scn::simd_float4x4 resolvedPose(const CloudAnchorScenario::Anchor& anchor) const {
        std::uint32_t hash = 2166136261u;  // FNV-1a of the id, mixed with the seed
        for (unsigned char c : anchor.id) hash = (hash ^ c) * 16777619u;
        // The generator depends only on the id and the scenario seed, so the same anchor gets the
        // same error on every call and in every session.
        std::mt19937 random(hash ^ scenario.seed);
        auto unit = [&random] { return double(random()) / 4294967296.0; };  // [0, 1)
        // Three draws in fixed order: a horizontal direction, a distance in [0, translationError)
        // and a turn in [-rotationErrorDegrees, rotationErrorDegrees). With translationError 0.05
        // and a draw of 0.5, the offset is 0.025 m.
        const double direction = 2 * std::numbers::pi * unit();
        const double distance = scenario.translationError * unit();
        const double turn = scenario.rotationErrorDegrees * (2 * unit() - 1);
        // Only x and z are offset; y keeps the true height.
        const scn::simd_float3 position{
            static_cast<float>(anchor.position.x + distance * std::cos(direction)), anchor.position.y,
            static_cast<float>(anchor.position.z + distance * std::sin(direction))};
        return uprightPose(position, anchor.yawDegrees + turn);
    }
};

namespace {

class SimulatedSession final : public CloudAnchorSession {
  public:
    explicit SimulatedSession(std::shared_ptr<SimulatedCloudAnchorService::Shared> shared)
        : shared_(std::move(shared)) {}

    // Every future still in started_ is made inert, including ones already delivering, so nothing
    // reaches the main queue after the session ends.
    ~SimulatedSession() override {
        for (const auto& weak : started_) {
            if (auto future = weak.lock()) future->invalidate();
        }
    }

    void setAuthToken(const std::string& token) override {
        std::lock_guard lock(mutex_);
        token_ = token;
    }

    // Every configuration is taken, so the error slot is never written.
    void setConfiguration(const CloudAnchorSessionConfiguration& configuration,
                          std::optional<ns::Error>&) override {
        std::lock_guard lock(mutex_);
        mode_ = configuration.cloudAnchorMode;
    }

    CloudAnchorFrame update(const arkit::ARFrame& frame) override {
        const auto& scenario = shared_->scenario;
        std::vector<Pending> done;
        {
            std::lock_guard lock(mutex_);
            // Frames without normal tracking count as far away, which resets the dwell timer.
            const bool tracked = frame.camera.trackingState == arkit::ARTrackingState::normal;
            const auto& c = frame.camera.transform.columns[3];
            for (auto it = pending_.begin(); it != pending_.end();) {
                // Cancelled, invalidated or already completed futures are dropped here.
                if (it->future->state() != ResolveCloudAnchorFuture::State::pending) {
                    it = pending_.erase(it);
                    continue;
                }
                if (!it->anchor) {  // unknown id: never resolves
                    ++it;
                    continue;
                }
                const auto& p = it->anchor->position;
                // Straight-line distance, in doubles, between the camera position (column 3 of its
                // transform) and the true anchor position.
                const double dx = double(c.x) - p.x, dy = double(c.y) - p.y, dz = double(c.z) - p.z;
                const bool near = tracked && std::sqrt(dx * dx + dy * dy + dz * dz) <= scenario.resolveRange;
                if (!near) {
                    it->nearSince.reset();
                } else if (!it->nearSince || frame.timestamp < *it->nearSince) {
                    it->nearSince = frame.timestamp;
                }
                // With dwellTime 1 and the camera near from t=10, a frame at 10.5 keeps waiting
                // and one at 11.0 completes; with dwellTime 0 the first near frame completes.
                if (it->nearSince && frame.timestamp - *it->nearSince >= scenario.dwellTime) {
                    done.push_back(std::move(*it));
                    it = pending_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Completed after unlocking. A resolve cancelled meanwhile makes complete return false and
        // is not recorded.
        for (const auto& resolve : done) {
            const auto pose = shared_->resolvedPose(*resolve.anchor);
            if (resolve.future->complete(std::make_shared<const CloudAnchor>(resolve.anchor->id, pose),
                                         CloudAnchorState::success)) {
                shared_->record({resolve.anchor->id, CloudAnchorState::success, pose});
            }
        }
        return CloudAnchorFrame{frame.timestamp};
    }

    std::shared_ptr<ResolveCloudAnchorFuture> resolveCloudAnchor(
        const std::string& cloudIdentifier, ResolveCloudAnchorFuture::Completion completion) override {
        // No onCancel is given; a cancel is noticed at the next update through the future's state.
        auto future = std::make_shared<ResolveCloudAnchorFuture>(cloudIdentifier, std::move(completion));
        bool authorized = false;
        {
            std::lock_guard lock(mutex_);
            // The lock_guard releases the mutex as the throw leaves, and the future just made is
            // dropped.
            if (mode_ != CloudAnchorMode::enabled) {
                throw CloudAnchorError(
                    makeCloudAnchorError(CloudAnchorErrorCode::cloudAnchorModeDisabled,
                                         "Cloud anchors are not enabled in the session's configuration"));
            }
            // Every future not yet done is kept (weakly) so that this session's end can make it inert, also
            // one already on its way to the main queue.
            std::erase_if(started_, [](const std::weak_ptr<ResolveCloudAnchorFuture>& weak) {
                auto f = weak.lock();
                return !f || f->state() != ResolveCloudAnchorFuture::State::pending;
            });
            started_.push_back(future);
            // Without a token a resolve is never authorized. An unauthorized resolve is not queued
            // and completes below with errorNotAuthorized. An unknown id is queued with a null
            // anchor and never resolves.
            authorized = token_ && *token_ == shared_->scenario.token;
            if (authorized)
                pending_.push_back({future, shared_->scenario.anchor(cloudIdentifier), std::nullopt});
        }
        // Completed outside the session mutex; the completion still runs later, on the main queue.
        if (!authorized && future->complete(nullptr, CloudAnchorState::errorNotAuthorized)) {
            shared_->record({cloudIdentifier, CloudAnchorState::errorNotAuthorized, std::nullopt});
        }
        return future;
    }

  private:
    struct Pending {
        std::shared_ptr<ResolveCloudAnchorFuture> future;
        const CloudAnchorScenario::Anchor* anchor;  // null for an id the scenario does not know
        std::optional<double> nearSince;            // timestamp at which the camera came near
    };

    const std::shared_ptr<SimulatedCloudAnchorService::Shared> shared_;
    std::mutex mutex_;
    // Compared with the scenario token at each resolve, so a token set later affects only later
    // resolves.
    std::optional<std::string> token_;
    // Disabled until configured, so resolves before setConfiguration throw.
    CloudAnchorMode mode_ = CloudAnchorMode::disabled;
    std::vector<Pending> pending_;
    std::vector<std::weak_ptr<ResolveCloudAnchorFuture>> started_;
};

}  // namespace

SimulatedCloudAnchorService::SimulatedCloudAnchorService(CloudAnchorScenario scenario)
    : shared_(std::make_shared<Shared>(std::move(scenario))) {}

SimulatedCloudAnchorService::~SimulatedCloudAnchorService() = default;

std::shared_ptr<CloudAnchorSession> SimulatedCloudAnchorService::createSession() {
    return std::make_shared<SimulatedSession>(shared_);
}

const CloudAnchorScenario& SimulatedCloudAnchorService::scenario() const {
    return shared_->scenario;
}

std::vector<SimulatedCloudAnchorService::Outcome> SimulatedCloudAnchorService::outcomes() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->outcomes;
}

// The same pose a successful resolve of that id yields, from any session; nullopt for an id the
// scenario lacks.
std::optional<scn::simd_float4x4> SimulatedCloudAnchorService::resolvedPose(
    const std::string& cloudIdentifier) const {
    const auto* anchor = shared_->scenario.anchor(cloudIdentifier);
    if (!anchor) return std::nullopt;
    return shared_->resolvedPose(*anchor);
}

}  // namespace wyvo
