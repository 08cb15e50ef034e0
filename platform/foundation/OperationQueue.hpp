#pragma once
// Operation queues as far as the SDK needs them: the main operation queue, whose operations run on the
// main run loop's queue (RunLoop.hpp) in the order they were added, never inside the call that added
// them.
#include <memory>

#include "platform/foundation/RunLoop.hpp"

namespace ns {

class OperationQueue {
  public:
    static const std::shared_ptr<OperationQueue>& main();

    // Safe to call from any thread.
    void addOperation(Block block);

  private:
    OperationQueue() = default;
};

}  // namespace ns
