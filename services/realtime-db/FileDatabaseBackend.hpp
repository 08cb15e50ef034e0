#pragma once
// A database read from a local JSON document (the address "file:///path/to/document.json"). The document
// is read afresh for every read, on the global queue, so changes to the file show at the next read.
#include <string>

#include "services/realtime-db/DatabaseBackend.hpp"

namespace wyvo {

class FileDatabaseBackend final : public DatabaseBackend {
  public:
    explicit FileDatabaseBackend(std::string filePath) : filePath_(std::move(filePath)) {}
    const std::string& filePath() const { return filePath_; }

    void read(const std::vector<std::string>& path, std::function<void(DatabaseReadResult)> done) override;

    // The document read and parsed now, on the calling thread.
    static DatabaseReadResult readDocument(const std::string& filePath);

  private:
    std::string filePath_;
};

}  // namespace wyvo
