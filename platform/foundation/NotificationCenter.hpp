#pragma once
// Named notifications delivered synchronously to the observers of that name, in registration order.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Value.hpp"

namespace ns {

struct Notification {
    std::string name;
    std::shared_ptr<void> object;  // the sender, when there is one
    Dict userInfo;
    // Objects that travel with the user info, by key (a dictionary of values cannot hold them).
    std::map<std::string, std::shared_ptr<void>> userObjects;
};

// Identifies one registration; default-constructed tokens identify none.
struct ObserverToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ObserverToken&) const = default;
};

class NotificationCenter {
  public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // The block runs for every later post of `name` until the token is removed.
    ObserverToken addObserver(std::string name, Block block);
    // Safe at any time, also from inside a block during a post (the removed observer is not called
    // afterwards, even for the post under way). Unknown tokens are ignored.
    void removeObserver(ObserverToken token);

    // Calls the observers of `name` on the calling thread, in registration order, before returning.
    // Observers added during the post are not called for it.
    void post(const std::string& name, const Dict& userInfo = {}, std::shared_ptr<void> sender = nullptr,
              std::map<std::string, std::shared_ptr<void>> userObjects = {});

    std::size_t observerCount() const;
    // Removes every observer. For tests.
    void resetForTesting();

  private:
    struct Observer {
        std::string name;
        std::shared_ptr<const Block> block;
    };
    mutable std::mutex mutex_;
    std::map<std::uint64_t, Observer> observers_;  // by id = registration order
    std::uint64_t nextId_ = 1;
};

}  // namespace ns
