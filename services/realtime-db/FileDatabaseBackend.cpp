#include "services/realtime-db/FileDatabaseBackend.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/DatabaseError.hpp"
#include "services/realtime-db/DatabaseJSON.hpp"

namespace wyvo {

DatabaseReadResult FileDatabaseBackend::readDocument(const std::string& filePath) {
    auto unreadable = [&](int err) {
        return DatabaseReadResult{ns::Value(), DatabaseError::make(DatabaseErrorCode::documentUnreadable,
                                                                   "Cannot read the database document " +
                                                                       filePath + ": " + std::strerror(err))};
    };
    std::FILE* file = std::fopen(filePath.c_str(), "rb");
    if (!file) return unreadable(errno);
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int err = errno;
    std::fclose(file);
    if (failed) return unreadable(err);

    auto parsed = DatabaseJSON::parse(text);
    if (parsed.error) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::malformedData,
                                    "The database document " + filePath + " is not valid: " + *parsed.error)};
    }
    return {std::move(parsed.value), std::nullopt};
}

void FileDatabaseBackend::read(const std::vector<std::string>& path,
                               std::function<void(DatabaseReadResult)> done) {
    ns::GlobalQueue::shared().async([filePath = filePath_, path, done = std::move(done)] {
        DatabaseReadResult document = readDocument(filePath);
        if (document.error) {
            done(std::move(document));
            return;
        }
        done({valueAtPath(document.value, path), std::nullopt});
    });
}

}  // namespace wyvo
