#pragma once
// A place in a database, by path, and one-time reads of it.
//
// Paths are keys joined by "/"; empty segments are skipped, so "maps", "/maps/" and "maps//" are the
// same place and "" is the root. A key is 1 to 768 bytes without ".", "$", "#", "[", "]" or ASCII control
// characters, and a path holds at most 64 keys. A reference with a key that breaks these rules can be made,
// but every read of it fails with DatabaseErrorCode::invalidPath.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.hpp"
#include "services/realtime-db/DataSnapshot.hpp"
#include "services/realtime-db/DatabaseBackend.hpp"

namespace wyvo {

class DatabaseReference {
  public:
    using ValueHandler = std::function<void(const DataSnapshot&)>;
    using CancelHandler = std::function<void(const ns::Error&)>;

    // `backendError`: why the database cannot be read at all (then `backend` is null).
    DatabaseReference(std::shared_ptr<DatabaseBackend> backend, std::optional<ns::Error> backendError);

    // The place `path` below this one.
    DatabaseReference child(std::string_view path) const;
    // The last key of the path; "" for the root.
    std::string key() const;
    // The keys joined by "/"; "" for the root.
    std::string path() const;

    // Reads the value stored here once. Exactly one of the two handlers runs, later, on the main queue
    // (never inside this call): `onValue` with what was found (a snapshot that does not exist when nothing
    // is stored here), or `onCancel` with the reason the read failed. Without `onCancel` a failed read
    // calls nothing. Safe to call from any thread.
    void readOnce(ValueHandler onValue, CancelHandler onCancel = nullptr) const;

    // The keys of a path, or nothing when one breaks the key rules.
    static std::optional<std::vector<std::string>> splitPath(std::string_view path);
    static bool isValidKey(std::string_view key);

  private:
    std::shared_ptr<DatabaseBackend> backend_;
    std::optional<ns::Error> backendError_;
    std::vector<std::string> keys_;       // every segment, valid or not
    std::optional<std::string> invalid_;  // why the path breaks the rules, if it does
};

}  // namespace wyvo
