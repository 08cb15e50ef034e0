/*
 * Picks a back end from the address scheme when a Database is built, and keeps either that back
 * end or an unsupportedURL error, which every reference made from it carries. Scheme checks ignore
 * case, a file address is cut down to a local path by percent-decoding, and Database::database
 * builds one instance per app under the app's own mutex.
 */
#include "services/realtime-db/Database.hpp"

#include <cctype>

#include "services/realtime-db/DatabaseError.hpp"
#include "services/realtime-db/FileDatabaseBackend.hpp"
#include "services/realtime-db/MemoryDatabase.hpp"
#include "services/realtime-db/RestDatabaseBackend.hpp"

namespace wyvo {

namespace {

bool hasSchemePrefix(std::string_view url, std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the URL side is lowered, so every prefix passed in must be written in lower case.
        if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%2F" and the like decoded; nothing when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" needs two more characters: with "ab%4" at i = 2, i + 2 = 4 reaches the size 4 and
        // decoding fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The local path of "file:///p" or "file://localhost/p"; nothing for any other form.
std::optional<std::string> filePath(std::string_view url) {
    std::string_view rest = url.substr(std::string_view("file://").size());
    if (hasSchemePrefix(rest, "localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // Queries and fragments are refused rather than stripped.
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    auto path = percentDecoded(rest);
    // A "%00" that decodes to a NUL byte is refused.
    if (!path || path->find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

Database::Database(std::string url, const DatabaseOptions& options) : url_(std::move(url)) {
    if (hasSchemePrefix(url_, "http://") || hasSchemePrefix(url_, "https://")) {
        backend_ = std::make_shared<RestDatabaseBackend>(url_, options.apiKey, options.readTimeoutSeconds,
                                                         options.maxReplyBytes);
    } else if (hasSchemePrefix(url_, "file://")) {
        if (auto path = filePath(url_)) backend_ = std::make_shared<FileDatabaseBackend>(*path, options.maxReplyBytes);
    } else if (hasSchemePrefix(url_, "memory://")) {
        const std::string name = url_.substr(std::string_view("memory://").size());
        if (!name.empty()) backend_ = MemoryDatabase::named(name);
    }
    if (!backend_) {
        error_ =
            DatabaseError::make(DatabaseErrorCode::unsupportedURL,
                                "Unsupported database address \"" + url_ +
                                    "\": use http(s)://host, file:///path/to/document.json or memory://name");
    }
}

std::shared_ptr<Database> Database::database(const std::shared_ptr<DatabaseApp>& app) {
    if (!app) return nullptr;
    // Holding the app's mutex makes concurrent first calls share one Database instead of each
    // making its own.
    std::lock_guard lock(app->mutex_);
    if (!app->database_) {
        const auto& options = app->options();
        app->database_ =
            std::make_shared<Database>(options.databaseURL.value_or(defaultURL(app->name())), options);
    }
    return app->database_;
}

DatabaseReference Database::reference() const {
    return DatabaseReference(backend_, error_);
}

}  // namespace wyvo
