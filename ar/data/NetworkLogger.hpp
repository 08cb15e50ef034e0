#pragma once
// Readable dumps of HTTP traffic on the console: one for an outgoing request, one for an incoming
// response, each framed by a banner and an end banner and printed only in the verbose form.
//
// Header fields are listed in the order they were set. The values of fields that carry credentials
// (Authorization, Cookie, and any field whose name mentions a token, a secret, a password, a session, an
// API key or authentication) are printed as "<redacted>".
#include <optional>
#include <string>
#include <string_view>

#include "ar/data/URLRequest.hpp"
#include "platform/foundation/Error.hpp"

namespace wyvo {

struct NetworkLogger {
    static constexpr const char* kRequestBanner = "\n - - - - - - - - - - OUTGOING - - - - - - - - - - \n";
    static constexpr const char* kResponseBanner = "\n - - - - - - - - - - INCOMMING - - - - - - - - - - \n";
    static constexpr const char* kEndBanner = "\n - - - - - - - - - -  END - - - - - - - - - - \n";

    static void log(const URLRequest& request, bool isVerbose = false);
    static void log(const std::optional<HTTPURLResponse>& response, const std::optional<std::string>& data,
                    const std::optional<ns::Error>& error, bool isVerbose = false);

    // The texts between the banners.
    static std::string requestDump(const URLRequest& request);
    static std::string responseDump(const std::optional<HTTPURLResponse>& response,
                                    const std::optional<std::string>& data,
                                    const std::optional<ns::Error>& error);

    static bool isCredentialField(std::string_view name);
    // An error as the platform writes it: Error Domain=<domain> Code=<code> "<description>".
    static std::string errorDescription(const ns::Error& error);
};

}  // namespace wyvo
