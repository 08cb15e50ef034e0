/*
 * Turns a local JSON document into a read result. readDocument reads the file, capped at maxBytes,
 * parses only the node at the path and maps each failure to a DatabaseErrorCode: too large,
 * unreadable or malformed. read runs readDocument on the global queue and calls done on that
 * queue's thread.
 */
#include "services/realtime-db/FileDatabaseBackend.hpp"

#include "platform/foundation/File.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/DatabaseError.hpp"
#include "services/realtime-db/DatabaseJSON.hpp"

namespace wyvo {

DatabaseReadResult FileDatabaseBackend::readDocument(const std::string& filePath, std::size_t maxBytes,
                                                     const std::vector<std::string>& path) {
    std::string error;
    bool tooLarge = false;
    const auto text = ns::readFile(filePath, &error, maxBytes, &tooLarge);
    // The size flag is checked before the text, so a file stopped at the limit reports tooLarge
    // rather than unreadable.
    if (tooLarge) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::tooLarge, "The database document " + filePath +
                                                                     " is too large: more than " +
                                                                     std::to_string(maxBytes) + " bytes")};
    }
    if (!text) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::documentUnreadable,
                                    "Cannot read the database document " + filePath + ": " + error)};
    }
    auto parsed = DatabaseJSON::parse(*text, path);
    // A parse refused for its size always carries an error text, so dereferencing it is sound;
    // running out of memory gets its own wording, while the budget refusal quotes the parser's
    // reason.
    if (parsed.tooLarge) {
        return {ns::Value(), DatabaseError::make(DatabaseErrorCode::tooLarge,
                                                 "The database document " + filePath +
                                                     (*parsed.error == DatabaseJSON::kOutOfMemory
                                                          ? " is too large for the memory available"
                                                          : " is too large to read: " + *parsed.error))};
    }
    if (parsed.error) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::malformedData,
                                    "The database document " + filePath + " is not valid: " + *parsed.error)};
    }
    // A path with no node gives a null value without an error, which the reference turns into a
    // snapshot that does not exist.
    return {std::move(parsed.value), std::nullopt};
}

void FileDatabaseBackend::read(const std::vector<std::string>& path,
                               std::function<void(DatabaseReadResult)> done) {
    ns::GlobalQueue::shared().async(
        [filePath = filePath_, maxBytes = maxBytes_, path, done = std::move(done)] {
            done(readDocument(filePath, maxBytes, path));
        });
}

}  // namespace wyvo
