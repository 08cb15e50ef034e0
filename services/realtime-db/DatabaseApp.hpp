#pragma once
// Named database apps. An app is configured once per process under its name from DatabaseOptions and
// lives for the rest of the process; its database (Database.hpp) is made on first use.
#include <memory>
#include <mutex>
#include <string>

#include "services/realtime-db/DatabaseOptions.hpp"

namespace wyvo {

class Database;

class DatabaseApp {
  public:
    // Configures the app `name`. Returns false, and changes nothing, when an app of that name exists.
    static bool configure(const std::string& name, DatabaseOptions options);
    // The app of that name, or null when none is configured.
    static std::shared_ptr<DatabaseApp> app(const std::string& name);
    // Forgets every app. For tests.
    static void resetForTesting();

    const std::string& name() const { return name_; }
    const DatabaseOptions& options() const { return options_; }

    DatabaseApp(std::string name, DatabaseOptions options)
        : name_(std::move(name)), options_(std::move(options)) {}

  private:
    friend class Database;
    std::string name_;
    DatabaseOptions options_;
    std::mutex mutex_;
    std::shared_ptr<Database> database_;  // made by Database::database
};

}  // namespace wyvo
