/*
 * Implements the cloud-anchor localizer around one shared State holding the session, the pending
 * resolves, a batch counter and a generation counter. Each set-up is a SetupRun kept alive by its
 * own closures: token request, then session creation and configuration, then a post to the main
 * queue that stores the session, then the completion. Resolves are tagged with a batch number and
 * a shared open flag; stop and clean-up clear that flag before cancelling, so a result already
 * posted to the main queue is dropped. cleanup() moves the generation on, so runs started before
 * it store nothing.
 */
#include "ar/localization/CloudAnchorLocalization.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ar/data/AuthTokenModel.hpp"
#include "ar/data/TokenService.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"

namespace wyvo {

// Touched on the main thread only, but for `generation`.
struct CloudAnchorLocalization::State {
    // The future is kept only so it can be cancelled, and the open flag is shared with that
    // resolve's completion closure.
    struct Resolve {
        std::shared_ptr<ResolveCloudAnchorFuture> future;
        // True until the resolve delivered its outcome or was cancelled.
        std::shared_ptr<bool> open;
        ARLocalizable::ResolveBatch batch = 0;
    };

    std::shared_ptr<CloudAnchorSession> garSession;
    std::vector<Resolve> resolveAnchorFutures;
    // Pre-incremented in resolveAnchors, so the batches handed out start at 1.
    ARLocalizable::ResolveBatch lastBatch = 0;
    // Moves on at each clean-up; a set-up started before stores no session.
    std::atomic<std::uint64_t> generation{0};

    // The list is emptied before any cancel runs, so resolveAnchorFutures is already empty while
    // each future is cancelled.
    void cancelResolves() {
        auto resolves = std::exchange(resolveAnchorFutures, {});
        for (auto& resolve : resolves) cancel(resolve);
    }

    // Splits the list by batch: the kept resolves stay in their order, and only the matching ones
    // are cancelled.
    void cancelResolves(ARLocalizable::ResolveBatch batch) {
        std::vector<Resolve> kept, cancelled;
        for (auto& resolve : resolveAnchorFutures)
            (resolve.batch == batch ? cancelled : kept).push_back(std::move(resolve));
        resolveAnchorFutures = std::move(kept);
        for (auto& resolve : cancelled) cancel(resolve);
    }

    // Closing the flag before cancelling means a completion already queued on the main thread
    // finds it false and delivers nothing.
    static void cancel(Resolve& resolve) {
        *resolve.open = false;
        resolve.future->cancel();
    }
};

namespace {

using State = CloudAnchorLocalization::State;

// One run of the set-up, from the token request to the hand-over of the session.
struct SetupRun : std::enable_shared_from_this<SetupRun> {
    // `state` is weak so a running set-up never keeps the localizer's state alive. `generation` is
    // the value read when the set-up was asked for, and the session is stored only if it still
    // matches.
    ARLocalizable::OnError onError;
    ARLocalizable::SetupCompletion completion;
    std::shared_ptr<Networkable> network;
    std::shared_ptr<CloudAnchorService> cloudAnchors;
    std::weak_ptr<State> state;
    std::uint64_t generation = 0;

    // The reply closure holds the run alive until the token arrives. If send throws, the set-up
    // ends with that exception handed to the completion, and nothing is reported through onError.
    void start() {
        try {
            network->send(TokenService::shared().endpoint(),
                          [self = shared_from_this()](Result<NetworkReply, RequestError> reply) {
                              self->tokenArrived(std::move(reply));
                          });
        } catch (...) {
            finish(std::current_exception());
        }
    }

    // A failed request or an undecodable body reports one error and finishes without an exception.
    // Anything thrown on the way, including from openSession, reaches the completion instead.
    void tokenArrived(Result<NetworkReply, RequestError> reply) {
        try {
            auto token = reply ? Networkable::decodeReply<AuthTokenModel>(reply.value().response.statusCode,
                                                                          reply.value().data)
                               : Result<AuthTokenModel, RequestError>::failure(reply.error());
            if (!token) {
                report(localizedDescription(token.error()));
                finish();
                return;
            }
            openSession(token.value().token);  // an empty token is passed on as it is
        } catch (...) {
            finish(std::current_exception());
        }
    }

    // Only a CloudAnchorError from createSession is reported through onError here; other
    // exceptions go up to tokenArrived's catch.
    void openSession(const std::string& token) {
        std::shared_ptr<CloudAnchorSession> session;
        try {
            session = cloudAnchors->createSession();
        } catch (const CloudAnchorError& e) {
            report(e.error().localizedDescription());
            finish();
            return;
        }
        if (!session) {
            report("The cloud-anchor service opened no session");
            finish();
            return;
        }
        session->setAuthToken(token);
        CloudAnchorSessionConfiguration configuration;
        configuration.cloudAnchorMode = CloudAnchorMode::enabled;
        std::optional<ns::Error>
            error;  // empty for every configuration step: no earlier error is reported again
        // A refused configuration does not stop the set-up: the session is still handed over, and
        // the error is reported afterwards.
        session->setConfiguration(configuration, error);

        // Frames and resolves read the session on the main thread only, so it is stored there.
        ns::MainQueue::async([state = state, session, generation = generation] {
            // The generation is read when this block runs, so a cleanup() between set-up and this
            // point drops the session. When several runs overlap, the last post to run wins.
            auto held = state.lock();
            if (held && held->generation.load() == generation) held->garSession = session;
        });
        if (error) report(error->description);
        finish();
    }

    void report(const std::string& message) {
        if (onError) onError(QXError::failedToInitializeAR(message));
    }

    // The exchange makes the completion run at most once, and clearing onError silences any report
    // after this point.
    void finish(std::exception_ptr error = nullptr) {
        auto done = std::exchange(completion, nullptr);
        onError = nullptr;  // not kept past the set-up
        if (done) done(error);
    }
};

}  // namespace

CloudAnchorLocalization::CloudAnchorLocalization(std::shared_ptr<Networkable> network,
                                                 std::shared_ptr<CloudAnchorService> cloudAnchors)
    : state_(std::make_shared<State>()),
      network_(std::move(network)),
      cloudAnchors_(std::move(cloudAnchors)) {
    if (!network_ || !cloudAnchors_) {
        throw std::invalid_argument(
            "CloudAnchorLocalization needs an HTTP client and a cloud-anchor service");
    }
}

CloudAnchorLocalization::~CloudAnchorLocalization() = default;

// Each call makes an independent run on the global queue; the generation snapshot is read
// atomically, so this does not need the main thread.
void CloudAnchorLocalization::setupLocalization(OnError onError, SetupCompletion completion) {
    auto run = std::make_shared<SetupRun>();
    run->onError = std::move(onError);
    run->completion = std::move(completion);
    run->network = network_;
    run->cloudAnchors = cloudAnchors_;
    run->state = state_;
    run->generation = state_->generation.load();
    ns::GlobalQueue::shared().async([run] { run->start(); });
}

void CloudAnchorLocalization::updateFrame(const arkit::ARFrame& frame) {
    ns::assertMainThread("CloudAnchorLocalization.updateFrame");
    if (const auto& session = state_->garSession) session->update(frame);
}

// A batch number is taken even when no resolve starts (no anchors or no session), so the batch
// returned may own nothing. A null future is not recorded, so no stop can reach that resolve.
ARLocalizable::ResolveBatch CloudAnchorLocalization::resolveAnchors(
    const std::vector<ARAnchorItemData>& anchors, OnLocalizationSuccess onLocalizationSuccess) {
    ns::assertMainThread("CloudAnchorLocalization.resolveAnchors");
    const ResolveBatch batch = ++state_->lastBatch;
    for (const auto& anchor : anchors) {
        const auto& session = state_->garSession;
        if (!session) {
            ns::log("Resolve of cloud anchor " + anchor.id + " skipped: no cloud-anchor session");
            continue;
        }
        auto open = std::make_shared<bool>(true);
        std::weak_ptr<State> state = state_;
        // Runs on the session's thread: it reads only the transform. A null anchor still closes
        // the resolve but delivers nothing, and the CloudAnchorState is ignored.
        auto completion = [state, open, id = anchor.id, onLocalizationSuccess](
                              std::shared_ptr<const CloudAnchor> resolved, CloudAnchorState) {
            std::optional<scn::simd_float4x4> transform;
            if (resolved) transform = resolved->transform();
            // Delivered on the main queue whatever thread the session completes on; stop and clean-up,
            // which run there too, close the resolve first.
            ns::MainQueue::async([state, open, id, onLocalizationSuccess, transform] {
                // Closing before delivering keeps it to one success per resolve. The entry itself
                // stays in resolveAnchorFutures until a stop or cleanup.
                if (!*open || state.expired()) return;
                *open = false;
                if (transform && onLocalizationSuccess) onLocalizationSuccess(id, ARAnchorItem{*transform});
            });
        };
        auto future = session->resolveCloudAnchor(anchor.id, std::move(completion));
        if (future) state_->resolveAnchorFutures.push_back({std::move(future), std::move(open), batch});
    }
    return batch;
}

void CloudAnchorLocalization::stopResolvingAnchors() {
    ns::assertMainThread("CloudAnchorLocalization.stopResolvingAnchors");
    state_->cancelResolves();
}

void CloudAnchorLocalization::stopResolvingAnchors(ResolveBatch batch) {
    ns::assertMainThread("CloudAnchorLocalization.stopResolvingAnchors");
    state_->cancelResolves(batch);
}

// The generation moves on first, so set-up posts still queued find a mismatch and store nothing;
// the session is then released and every resolve is closed and cancelled.
void CloudAnchorLocalization::cleanup() {
    ns::assertMainThread("CloudAnchorLocalization.cleanup");
    ++state_->generation;
    state_->garSession.reset();
    state_->cancelResolves();
    ns::log("CloudAnchorLocalization cleaup completed");
}

}  // namespace wyvo
