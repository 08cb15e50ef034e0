#pragma once
// A database held in memory, found by name: the back end of the address "memory://<name>" and of an app
// configured without a database address. Tests and hosts fill it with setValue/setJSON; reads answer at
// once with a copy of what is stored at the time of the call. Safe to use from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "services/realtime-db/DatabaseBackend.hpp"

namespace wyvo {

class MemoryDatabase final : public DatabaseBackend {
  public:
    // The database of that name, made empty on first use.
    static std::shared_ptr<MemoryDatabase> named(const std::string& name);
    // Forgets every database made by named(). For tests.
    static void resetForTesting();

    // Stores the value at the path, replacing what was there (null removes it); dictionaries are made on
    // the way where needed. False, and nothing changes, when the path breaks the key rules.
    bool setValue(std::string_view path, const ns::Value& value);
    // As setValue with the value read from JSON text; false also when the text is not acceptable JSON.
    bool setJSON(std::string_view path, std::string_view json);
    // Everything stored (null when empty).
    ns::Value value() const;

    void read(const std::vector<std::string>& path, std::function<void(DatabaseReadResult)> done) override;

  private:
    mutable std::mutex mutex_;
    ns::Value root_;
};

}  // namespace wyvo
