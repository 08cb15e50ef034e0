/*
 * Plays the appended sources in order, moving an index past each source once it returns nothing.
 */
#include "platform/arkit/ARFrameSequence.hpp"

namespace arkit {

ARFrameSequence::ARFrameSequence(std::vector<std::shared_ptr<ARFrameSource>> sources) {
    for (auto& source : sources) append(std::move(source));
}

void ARFrameSequence::append(std::shared_ptr<ARFrameSource> source) {
    if (source) sources_.push_back(std::move(source));
}

std::optional<ARFrame> ARFrameSequence::nextFrame() {
    // Once every source is exhausted the index equals the count, so a source appended later is
    // read on the next call.
    while (current_ < sources_.size()) {
        if (auto frame = sources_[current_]->nextFrame()) return frame;
        ++current_;
    }
    return std::nullopt;
}

}  // namespace arkit
