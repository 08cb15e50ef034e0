/*
 * Hands each non-empty block added to the single main operation queue on to the main run loop's
 * queue.
 */
#include "platform/foundation/OperationQueue.hpp"

namespace ns {

const std::shared_ptr<OperationQueue>& OperationQueue::main() {
    static const std::shared_ptr<OperationQueue> queue(new OperationQueue());
    return queue;
}

void OperationQueue::addOperation(Block block) {
    if (block) MainQueue::async(std::move(block));
}

}  // namespace ns
