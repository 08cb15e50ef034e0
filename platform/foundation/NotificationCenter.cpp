/*
 * Keeps observers in a map keyed by increasing id, each block behind a shared pointer, and
 * delivers posts on the posting thread. post gathers matching ids under the lock, then drops it
 * and looks each id up again before calling. Blocks may therefore add, remove or post without
 * deadlock, and an observer removed mid-post is skipped.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <utility>
#include <vector>

namespace ns {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();  // never destroyed, like the main loop
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, Block block) {
    // An empty block registers nothing: the default token has id 0, which no registration gets
    // since ids start at 1.
    if (!block) return {};
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    observers_.emplace(id, Observer{std::move(name), std::make_shared<const Block>(std::move(block))});
    return ObserverToken{id};
}

void NotificationCenter::removeObserver(ObserverToken token) {
    std::shared_ptr<const Block> released;  // destroyed after unlocking: its captures may post or remove
    std::lock_guard lock(mutex_);
    if (auto it = observers_.find(token.id); it != observers_.end()) {
        released = std::move(it->second.block);
        observers_.erase(it);
    }
}

void NotificationCenter::post(const std::string& name, const Dict& userInfo, std::shared_ptr<void> sender,
                              std::map<std::string, std::shared_ptr<void>> userObjects) {
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, observer] : observers_) {
            if (observer.name == name) ids.push_back(id);
        }
    }
    if (ids.empty()) return;
    const Notification notification{name, std::move(sender), userInfo, std::move(userObjects)};
    for (const std::uint64_t id : ids) {
        std::shared_ptr<const Block> block;
        {
            std::lock_guard lock(mutex_);
            const auto it = observers_.find(id);
            if (it == observers_.end()) continue;  // removed during this post
            // The copy keeps the block alive while it runs, even if it removes its own observer.
            block = it->second.block;
        }
        (*block)(notification);
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return observers_.size();
}

void NotificationCenter::resetForTesting() {
    // Declared before the lock so the old observers, and their blocks' captures, are destroyed
    // after it is released.
    std::map<std::uint64_t, Observer> released;
    std::lock_guard lock(mutex_);
    released.swap(observers_);
}

}  // namespace ns
