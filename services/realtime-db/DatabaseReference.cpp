/*
 * Builds places in a database from "/"-separated keys and runs one-time reads of them. child
 * copies the reference, appends every segment and records in invalid_ the first rule the path
 * breaks, so a bad path is kept and reported rather than refused. readOnce wraps both handlers in
 * one closure that takes only the first result and posts it to the main queue. A bad path or a
 * missing back end is answered through that same closure, and only otherwise are the keys handed
 * to the back end. splitPath is the strict form, giving nothing instead of a reference marked
 * invalid.
 */
#include "services/realtime-db/DatabaseReference.hpp"

#include <atomic>

#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/DatabaseError.hpp"

namespace wyvo {

namespace {

constexpr std::size_t kMaxKeyBytes = 768;
constexpr std::size_t kMaxPathDepth = 64;

// Empty segments are dropped, and the loop runs while start <= size so the text after the last
// slash is kept; "/maps//x" gives "maps", "x", and "" gives no keys.
std::vector<std::string> segments(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) out.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

bool DatabaseReference::isValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (unsigned char c : key) {
        // Only bytes below 0x20 and 0x7f are refused, so bytes from 0x80 up (multi-byte UTF-8)
        // pass; the 768 limit counts bytes, not characters.
        if (c < 0x20 || c == 0x7f) return false;
        switch (c) {
            case '.':
            case '$':
            case '#':
            case '[':
            case ']':
            case '/':
                return false;
            default:
                break;
        }
    }
    return true;
}

std::optional<std::vector<std::string>> DatabaseReference::splitPath(std::string_view path) {
    auto keys = segments(path);
    if (keys.size() > kMaxPathDepth) return std::nullopt;
    for (const auto& key : keys) {
        if (!isValidKey(key)) return std::nullopt;
    }
    return keys;
}

DatabaseReference::DatabaseReference(std::shared_ptr<DatabaseBackend> backend,
                                     std::optional<ns::Error> backendError)
    : backend_(std::move(backend)), backendError_(std::move(backendError)) {}

DatabaseReference DatabaseReference::child(std::string_view path) const {
    DatabaseReference ref = *this;
    for (auto& key : segments(path)) {
        // Only the first broken key is reported, and an invalid_ already inherited from the parent
        // is kept; the segment is appended either way so path() can show it in the error.
        if (!ref.invalid_ && !isValidKey(key)) {
            ref.invalid_ =
                "the key \"" + key + "\" is too long or holds one of . $ # [ ] or a control character";
        }
        ref.keys_.push_back(std::move(key));
    }
    // Depth is checked only when every key passed, so a bad key wins over a long path.
    if (!ref.invalid_ && ref.keys_.size() > kMaxPathDepth) {
        ref.invalid_ = "it holds more than " + std::to_string(kMaxPathDepth) + " keys";
    }
    return ref;
}

std::string DatabaseReference::key() const {
    return keys_.empty() ? std::string() : keys_.back();
}

std::string DatabaseReference::path() const {
    std::string out;
    for (const auto& key : keys_) {
        if (!out.empty()) out += '/';
        out += key;
    }
    return out;
}

void DatabaseReference::readOnce(ValueHandler onValue, CancelHandler onCancel) const {
    auto deliver = [onValue = std::move(onValue), onCancel = std::move(onCancel), key = key(),
                    answered = std::make_shared<std::atomic<bool>>(false)](DatabaseReadResult result) {
        // The flag is shared by every copy of this closure, so a back end that copies and calls it
        // twice still delivers once.
        if (answered->exchange(true)) return;  // a back end answers once; a second answer is dropped
        // The value is handed on, never copied: a read of a large node holds its data once.
        auto error = std::move(result.error);
        // Shared so the queued task and the snapshot can point at one value without copying it.
        auto data = std::make_shared<const ns::Value>(std::move(result.value));
        ns::MainQueue::async([onValue, onCancel, key, data = std::move(data), error = std::move(error)] {
            if (error) {
                if (onCancel) onCancel(*error);
            } else if (onValue) {
                onValue(DataSnapshot(key, data));
            }
        });
    };
    // Errors go through deliver too, so they also arrive later on the main queue and never inside
    // this call.
    if (invalid_) {
        deliver({ns::Value(), DatabaseError::make(DatabaseErrorCode::invalidPath,
                                                  "Invalid database path \"" + path() + "\": " + *invalid_)});
        return;
    }
    if (!backend_) {
        // The back end's own reason is preferred; unsupportedURL is only the fallback.
        deliver({ns::Value(), backendError_.value_or(DatabaseError::make(DatabaseErrorCode::unsupportedURL,
                                                                         "The database has no back end"))});
        return;
    }
    backend_->read(keys_, std::move(deliver));
}

}  // namespace wyvo
