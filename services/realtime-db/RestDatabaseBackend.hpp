#pragma once
// A database reached over HTTP(S): a read of a path is `GET {databaseURL}/{path}.json` (the root is
// `{databaseURL}/.json`), with `?key={apiKey}` when an API key is set. Keys are percent-encoded. The
// blocking transfer runs on the global queue and is bounded by the read time-out.
//
// A 2xx reply carries the node's value as JSON (null when nothing is stored); any other status, no reply,
// or a reply that is not acceptable JSON ends the read with an error. A JSON object reply of a failed
// read that holds a string "error" gives that text. A reply past the size limit, or one too large for the
// memory available, ends the read with DatabaseErrorCode::tooLarge.
#include <optional>
#include <string>

#include "platform/foundation/HttpTransport.hpp"
#include "services/realtime-db/DatabaseBackend.hpp"
#include "services/realtime-db/DatabaseOptions.hpp"

namespace wyvo {

class RestDatabaseBackend final : public DatabaseBackend {
  public:
    RestDatabaseBackend(std::string baseURL, std::optional<std::string> apiKey, double timeoutSeconds,
                        std::size_t maxReplyBytes = DatabaseOptions::kDefaultMaxReplyBytes);

    // The address read for a path.
    std::string urlFor(const std::vector<std::string>& path) const;

    void read(const std::vector<std::string>& path, std::function<void(DatabaseReadResult)> done) override;

    // The outcome of one reply (status 0 and a non-empty `transferError` when none came).
    static DatabaseReadResult decodeReply(long status, const std::string& body,
                                          const std::string& transferError);
    // The outcome of a transfer as the transport gave it.
    static DatabaseReadResult decodeResponse(const ns::HttpResponse& response, std::size_t maxReplyBytes);

  private:
    std::string baseURL_;  // without trailing "/"
    std::optional<std::string> apiKey_;
    double timeoutSeconds_;
    std::size_t maxReplyBytes_;
};

}  // namespace wyvo
