// Fuzz target: an HTTP reply (a status picked by the first byte, then the body) decoded as the HTTP
// client decodes a token reply, as the database's REST back end decodes a read, and dumped as the
// network logger dumps a response.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ar/data/AuthTokenModel.hpp"
#include "ar/data/NetworkLogger.hpp"
#include "ar/data/Networkable.hpp"
#include "platform/foundation/Log.hpp"
#include "services/realtime-db/RestDatabaseBackend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    static constexpr std::array<long, 10> kStatuses{200, 201, 204, 299, 300, 401, 403, 404, 500, 100};
    const long status = size > 0 ? kStatuses[data[0] % kStatuses.size()] : 200;
    const std::string body =
        size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

    auto token = wyvo::Networkable::decodeReply<wyvo::AuthTokenModel>(status, body);
    if (token) (void)token.value().token.size();

    (void)wyvo::RestDatabaseBackend::decodeReply(status, body, "");

    const wyvo::HTTPURLResponse response{
        body, status, {{"Set-Cookie", body}, {"Content-Type", "application/json"}}};
    (void)wyvo::NetworkLogger::responseDump(response, body, std::nullopt);
    return 0;
}
