/*
 * Keeps a stack of pending transactions for each thread, each holding a duration and a completion
 * block. begin pushes a fresh entry and commit pops it and posts its completion to the main run
 * loop after that duration. The getters and setters act only on the top entry, returning 0 or null
 * and doing nothing when the stack is empty. The lock is a process-wide recursive mutex unrelated
 * to the stack.
 */
#include "platform/scene/SCNTransaction.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace scn {
namespace {

struct Pending {
    double duration = SCNTransaction::kDefaultAnimationDuration;
    std::function<void()> completion;
};

std::vector<Pending>& stack() {
    // thread_local gives every thread its own nesting, so a commit on one thread never pops
    // another thread's transaction.
    thread_local std::vector<Pending> s;
    return s;
}

std::recursive_mutex& transactionLock() {
    static std::recursive_mutex m;
    return m;
}

}  // namespace

void SCNTransaction::begin() {
    stack().push_back({});
}

void SCNTransaction::commit() {
    auto& s = stack();
    if (s.empty()) {
        ns::log("SCNTransaction: commit without a matching begin; ignored");
        return;
    }
    // Moved out before pop_back, which destroys the element. For example, begin,
    // setAnimationDuration(1), setCompletionBlock(f), commit runs f on the main loop about 1 s
    // later; without a completion block nothing is posted.
    Pending done = std::move(s.back());
    s.pop_back();
    if (done.completion) ns::RunLoop::main().after(done.duration, std::move(done.completion));
}

double SCNTransaction::animationDuration() {
    return stack().empty() ? 0 : stack().back().duration;
}

void SCNTransaction::setAnimationDuration(double seconds) {
    if (!stack().empty()) stack().back().duration = seconds;
}

std::function<void()> SCNTransaction::completionBlock() {
    return stack().empty() ? nullptr : stack().back().completion;
}

void SCNTransaction::setCompletionBlock(std::function<void()> block) {
    if (!stack().empty()) stack().back().completion = std::move(block);
}

int SCNTransaction::depth() {
    return static_cast<int>(stack().size());
}

void SCNTransaction::lock() {
    transactionLock().lock();
}
void SCNTransaction::unlock() {
    transactionLock().unlock();
}
bool SCNTransaction::tryLock() {
    return transactionLock().try_lock();
}

}  // namespace scn
