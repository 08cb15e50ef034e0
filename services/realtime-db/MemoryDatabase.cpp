/*
 * Keeps named in-memory databases in one process-wide registry with its own lock, each database
 * holding a single root value behind mutex_. Writes check the path, normalize the value before
 * locking, then store it and prune dictionaries left empty. Reads copy the node under the lock and
 * call done at once on the caller's thread.
 */
#include "services/realtime-db/MemoryDatabase.hpp"

#include <map>

#include "services/realtime-db/DatabaseJSON.hpp"
#include "services/realtime-db/DatabaseReference.hpp"

namespace wyvo {

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<MemoryDatabase>>& registry() {
    static std::map<std::string, std::shared_ptr<MemoryDatabase>> r;
    return r;
}

// Null, an empty dictionary and an empty list all count as absent.
bool isEmptyNode(const ns::Value& v) {
    return v.isNull() || (v.isDict() && v.asDict()->empty()) || (v.isArray() && v.asArray()->empty());
}

// Sets `value` at `keys` below `node`; an empty value removes the entry (the database keeps no empty nodes).
void store(ns::Value& node, const std::vector<std::string>& keys, std::size_t i, ns::Value value) {
    if (i == keys.size()) {
        node = std::move(value);
        return;
    }
    // A scalar on the way is replaced by a dictionary, so its old value is lost.
    if (!node.isDict()) node = ns::Value(ns::Dict());
    ns::Dict& dict = *node.asDict();
    ns::Value* child = dict.find(keys[i]);
    ns::Value fresh;
    if (!child) child = &fresh;
    store(*child, keys, i + 1, std::move(value));
    if (child == &fresh) {
        if (!isEmptyNode(fresh)) dict.set(keys[i], std::move(fresh));
    } else if (isEmptyNode(*child)) {
        dict.remove(keys[i]);
    }
}

}  // namespace

std::shared_ptr<MemoryDatabase> MemoryDatabase::named(const std::string& name) {
    std::lock_guard lock(registryMutex());
    // operator[] makes the slot on first use; it is filled under the same lock, so concurrent
    // callers get one instance.
    auto& slot = registry()[name];
    if (!slot) slot = std::make_shared<MemoryDatabase>();
    return slot;
}

void MemoryDatabase::resetForTesting() {
    std::lock_guard lock(registryMutex());
    registry().clear();
}

bool MemoryDatabase::setValue(std::string_view path, const ns::Value& value) {
    const auto keys = DatabaseReference::splitPath(path);
    if (!keys) return false;
    ns::Value normal = DatabaseJSON::normalized(value);
    std::lock_guard lock(mutex_);
    store(root_, *keys, 0, std::move(normal));
    if (isEmptyNode(root_)) root_ = ns::Value();
    return true;
}

bool MemoryDatabase::setJSON(std::string_view path, std::string_view json) {
    auto parsed = DatabaseJSON::parse(json);
    // Any parse failure, including one refused for size, is a false; JSON null removes the node.
    if (parsed.error) return false;
    return setValue(path, parsed.value);
}

ns::Value MemoryDatabase::value() const {
    std::lock_guard lock(mutex_);
    return root_;
}

void MemoryDatabase::read(const std::vector<std::string>& path,
                          std::function<void(DatabaseReadResult)> done) {
    ns::Value found;
    {
        std::lock_guard lock(mutex_);
        found = valueAtPath(root_, path);
    }
    // done runs after the lock is released, so a handler may write to this database without
    // deadlocking on the non-recursive mutex.
    done({std::move(found), std::nullopt});
}

}  // namespace wyvo
