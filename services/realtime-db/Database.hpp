#pragma once
// The database of an app, and the references into it.
//
// The app's `databaseURL` chooses where the data lives:
//   http://... or https://...   a database server, read over REST (RestDatabaseBackend.hpp)
//   file:///path/doc.json       a local JSON document (FileDatabaseBackend.hpp)
//   memory://<name>             the in-memory database of that name (MemoryDatabase.hpp)
// Without a databaseURL the app uses defaultURL(app name), an in-memory database named after the app.
// Any other address makes every read fail with DatabaseErrorCode::unsupportedURL.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/realtime-db/DatabaseBackend.hpp"
#include "services/realtime-db/DatabaseReference.hpp"

namespace wyvo {

class Database {
  public:
    // The database of the app, the same object on every call; null for a null app.
    static std::shared_ptr<Database> database(const std::shared_ptr<DatabaseApp>& app);
    static std::string defaultURL(const std::string& appName) { return "memory://" + appName; }

    // The address in use (the app's databaseURL or the default).
    const std::string& url() const { return url_; }
    DatabaseReference reference() const;
    DatabaseReference reference(std::string_view path) const { return reference().child(path); }

    Database(std::string url, const DatabaseOptions& options);

  private:
    std::string url_;
    std::shared_ptr<DatabaseBackend> backend_;
    std::optional<ns::Error> error_;  // why no back end serves the address
};

}  // namespace wyvo
