#pragma once
// Several frame sources played one after the other: the frames of the first until it is exhausted,
// then those of the next. A source may be appended while an earlier one plays (the host queues the
// next walk); once every source is exhausted the sequence gives nothing until another is appended.
// Main thread only, like the session that reads it.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/arkit/ARFrameSource.hpp"

namespace arkit {

class ARFrameSequence : public ARFrameSource {
  public:
    ARFrameSequence() = default;
    explicit ARFrameSequence(std::vector<std::shared_ptr<ARFrameSource>> sources);

    // Adds a source at the end; null is ignored.
    void append(std::shared_ptr<ARFrameSource> source);
    std::optional<ARFrame> nextFrame() override;

    // How many sources were appended, and how many of them are exhausted.
    std::size_t count() const { return sources_.size(); }
    std::size_t finishedCount() const { return current_; }

  private:
    std::vector<std::shared_ptr<ARFrameSource>> sources_;
    std::size_t current_ = 0;
};

}  // namespace arkit
