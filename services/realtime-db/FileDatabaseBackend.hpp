#pragma once
// A database read from a local JSON document (the address "file:///path/to/document.json"). The document
// is read afresh for every read, on the global queue, so changes to the file show at the next read; only
// the node read is built, the rest of the document is checked and left behind.
#include <string>

#include "services/realtime-db/DatabaseBackend.hpp"
#include "services/realtime-db/DatabaseOptions.hpp"

namespace wyvo {

class FileDatabaseBackend final : public DatabaseBackend {
  public:
    explicit FileDatabaseBackend(std::string filePath,
                                 std::size_t maxBytes = DatabaseOptions::kDefaultMaxReplyBytes)
        : filePath_(std::move(filePath)), maxBytes_(maxBytes) {}
    const std::string& filePath() const { return filePath_; }

    void read(const std::vector<std::string>& path, std::function<void(DatabaseReadResult)> done) override;

    // The document read and parsed now, on the calling thread, or the node at `path` in it; a document
    // larger than `maxBytes` is refused with DatabaseErrorCode::tooLarge, whatever the file is (the read
    // stops at the limit).
    static DatabaseReadResult readDocument(const std::string& filePath,
                                           std::size_t maxBytes = DatabaseOptions::kDefaultMaxReplyBytes,
                                           const std::vector<std::string>& path = {});

  private:
    std::string filePath_;
    std::size_t maxBytes_;
};

}  // namespace wyvo
