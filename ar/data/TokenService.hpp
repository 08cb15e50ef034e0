#pragma once
// Where the token service is reached, and its request. The service answers a plain GET of its path,
// without header fields or body, with {"token": "..."} (AuthTokenModel).
//
// The address is a process-wide setting: http on 127.0.0.1, port 3001, path "/token" until the host
// sets another one (https included) with setShared before localization starts.
#include <cstddef>
#include <string>

#include "ar/data/Endpoint.hpp"

namespace wyvo {

struct TokenService {
    std::string scheme = "http";
    std::string host = "127.0.0.1";
    int port = 3001;
    std::string path = "/token";

    // A token reply is a few hundred bytes; one longer than this is refused as it passes the size, before
    // it is read whole.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{64} << 10;

    // scheme://host:port/path (an IPv6 host is put in brackets).
    std::string url() const;
    // The token request: GET of url(), no header fields, no body, a reply of at most kMaxReplyBytes.
    Endpoint endpoint() const;

    static TokenService shared();
    static void setShared(TokenService service);
};

}  // namespace wyvo
