/*
 * Implements the test double. Every session shares one Shared block with the service, and all of
 * it sits under one mutex: the call log, the scripted refusals, every started future tagged with
 * its session number, and the created and alive counts. Sessions log each call and consult the
 * refusals under that lock. completeResolve gathers futures by id, then completes the oldest one
 * still pending outside the lock. A session's destructor invalidates its own futures, so a test
 * can check that a dropped session delivers nothing.
 */
#include "services/cloud-anchors/FakeCloudAnchorService.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "services/cloud-anchors/CloudAnchorError.hpp"

namespace wyvo {

// Held by the service and by each session through shared_ptr, so sessions that outlive the service
// can still log and update counts.
struct FakeCloudAnchorService::Shared {
    mutable std::mutex mutex;
    std::vector<std::string> calls;
    std::optional<ns::Error> creationRefusal, configurationRefusal, frameRefusal;
    std::map<std::string, ns::Error> resolveRefusals;
    // Entries are never removed, so futures() lists every resolve ever started, and
    // completeResolve scans them in start order.
    struct Started {
        int session;
        std::shared_ptr<ResolveCloudAnchorFuture> future;
    };
    std::vector<Started> futures;
    int created = 0;
    int alive = 0;

    // Locks for a single append. Methods that already hold the mutex push to calls directly
    // instead, since std::mutex is not recursive.
    void log(std::string line) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(line));
    }
};

namespace {

class FakeSession final : public CloudAnchorSession {
  public:
    FakeSession(std::shared_ptr<FakeCloudAnchorService::Shared> shared, int number)
        : shared_(std::move(shared)), number_(number), prefix_(std::to_string(number) + ".") {}

    // This session's futures are collected under the lock but invalidated after it is released,
    // keeping each future's own mutex and any completion it destroys out of the shared lock.
    ~FakeSession() override {
        std::vector<std::shared_ptr<ResolveCloudAnchorFuture>> mine;
        {
            std::lock_guard lock(shared_->mutex);
            for (const auto& started : shared_->futures) {
                if (started.session == number_) mine.push_back(started.future);
            }
            --shared_->alive;
            shared_->calls.push_back(prefix_ + "destroyed");
        }
        for (const auto& future : mine) future->invalidate();
    }

    void setAuthToken(const std::string& token) override {
        shared_->log(prefix_ + "setAuthToken(" + token + ")");
    }

    void setConfiguration(const CloudAnchorSessionConfiguration& configuration,
                          std::optional<ns::Error>& error) override {
        std::lock_guard lock(shared_->mutex);
        shared_->calls.push_back(prefix_ + "setConfiguration(cloudAnchorMode=" +
                                 std::to_string(static_cast<int>(configuration.cloudAnchorMode)) + ")");
        // A refusal overwrites the caller's slot; with none the slot is left as it was, as the
        // interface requires.
        if (shared_->configurationRefusal) error = shared_->configurationRefusal;
    }

    CloudAnchorFrame update(const arkit::ARFrame& frame) override {
        // Formatted with %g, so 1.5 logs as "1.5" and 2.0 as "2".
        char time[32];
        std::snprintf(time, sizeof time, "%g", frame.timestamp);
        std::lock_guard lock(shared_->mutex);
        shared_->calls.push_back(prefix_ + "update(" + time + ")");
        if (shared_->frameRefusal) throw CloudAnchorError(*shared_->frameRefusal);
        return CloudAnchorFrame{frame.timestamp};
    }

    std::shared_ptr<ResolveCloudAnchorFuture> resolveCloudAnchor(
        const std::string& cloudIdentifier, ResolveCloudAnchorFuture::Completion completion) override {
        // Only a weak reference is captured: Shared keeps the future, and the future keeps this
        // callback, so a strong one would form a cycle. After Shared is gone, a cancel just logs
        // nothing.
        std::weak_ptr<FakeCloudAnchorService::Shared> weak = shared_;
        auto onCancel = [weak, line = prefix_ + "cancel(" + cloudIdentifier + ")"] {
            if (auto shared = weak.lock()) shared->log(line);
        };
        std::lock_guard lock(shared_->mutex);
        // Logged before the refusal check, so a refused resolve still appears in the log but gets
        // no future.
        shared_->calls.push_back(prefix_ + "resolveCloudAnchor(" + cloudIdentifier + ")");
        if (auto it = shared_->resolveRefusals.find(cloudIdentifier); it != shared_->resolveRefusals.end()) {
            throw CloudAnchorError(it->second);
        }
        auto future =
            std::make_shared<ResolveCloudAnchorFuture>(cloudIdentifier, std::move(completion), onCancel);
        shared_->futures.push_back({number_, future});
        return future;
    }

  private:
    std::shared_ptr<FakeCloudAnchorService::Shared> shared_;
    int number_;
    std::string prefix_;
};

}  // namespace

FakeCloudAnchorService::FakeCloudAnchorService() : shared_(std::make_shared<Shared>()) {}
FakeCloudAnchorService::~FakeCloudAnchorService() = default;

std::shared_ptr<CloudAnchorSession> FakeCloudAnchorService::createSession() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->creationRefusal) {
        shared_->calls.push_back("createSession refused");
        throw CloudAnchorError(*shared_->creationRefusal);
    }
    shared_->calls.push_back("createSession");
    ++shared_->alive;
    // created is incremented before it is passed, so session numbers start at 1.
    return std::make_shared<FakeSession>(shared_, ++shared_->created);
}

void FakeCloudAnchorService::refuseCreation(std::optional<ns::Error> error) {
    std::lock_guard lock(shared_->mutex);
    shared_->creationRefusal = std::move(error);
}

void FakeCloudAnchorService::refuseConfiguration(std::optional<ns::Error> error) {
    std::lock_guard lock(shared_->mutex);
    shared_->configurationRefusal = std::move(error);
}

void FakeCloudAnchorService::refuseFrames(std::optional<ns::Error> error) {
    std::lock_guard lock(shared_->mutex);
    shared_->frameRefusal = std::move(error);
}

// nullopt lifts the refusal for that id; a new error replaces an earlier one.
void FakeCloudAnchorService::refuseResolve(const std::string& cloudIdentifier,
                                           std::optional<ns::Error> error) {
    std::lock_guard lock(shared_->mutex);
    if (error) {
        shared_->resolveRefusals.insert_or_assign(cloudIdentifier, std::move(*error));
    } else {
        shared_->resolveRefusals.erase(cloudIdentifier);
    }
}

bool FakeCloudAnchorService::completeResolve(const std::string& cloudIdentifier,
                                             std::optional<scn::simd_float4x4> transform,
                                             std::optional<CloudAnchorState> state) {
    // Candidates are copied under the lock and completed after it, since complete takes each
    // future's own mutex and posts to the main queue.
    std::vector<std::shared_ptr<ResolveCloudAnchorFuture>> candidates;
    {
        std::lock_guard lock(shared_->mutex);
        for (const auto& started : shared_->futures) {
            if (started.future->cloudIdentifier() == cloudIdentifier) candidates.push_back(started.future);
        }
    }
    // Without a transform the completion gets a null anchor. An explicit state overrides the
    // default: a transform with errorInternal still passes the anchor.
    auto anchor = transform ? std::make_shared<const CloudAnchor>(cloudIdentifier, *transform) : nullptr;
    const CloudAnchorState outcome =
        state.value_or(anchor ? CloudAnchorState::success : CloudAnchorState::errorCloudIdNotFound);
    for (const auto& future : candidates) {
        // complete returns false for futures that are delivering, done or cancelled, so the loop
        // moves on to the next oldest with that id.
        if (future->complete(anchor, outcome)) return true;
    }
    return false;
}

std::vector<std::string> FakeCloudAnchorService::calls() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->calls;
}

std::size_t FakeCloudAnchorService::count(std::string_view call) const {
    std::lock_guard lock(shared_->mutex);
    // Counts only exactly equal lines: "1.update(2)" does not match "1.update(2.5)".
    return static_cast<std::size_t>(std::count(shared_->calls.begin(), shared_->calls.end(), call));
}

// Only the log is cleared; refusals, counts and futures stay.
void FakeCloudAnchorService::clearCalls() {
    std::lock_guard lock(shared_->mutex);
    shared_->calls.clear();
}

std::size_t FakeCloudAnchorService::sessionsCreated() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<std::size_t>(shared_->created);
}

std::size_t FakeCloudAnchorService::sessionsAlive() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<std::size_t>(shared_->alive);
}

std::vector<std::shared_ptr<ResolveCloudAnchorFuture>> FakeCloudAnchorService::futures() const {
    std::lock_guard lock(shared_->mutex);
    std::vector<std::shared_ptr<ResolveCloudAnchorFuture>> out;
    for (const auto& started : shared_->futures) out.push_back(started.future);
    return out;
}

}  // namespace wyvo
