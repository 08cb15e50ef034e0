#pragma once
// Readable dumps of HTTP traffic on the console: one for an outgoing request, one for an incoming
// response, each framed by a banner and an end banner and printed only in the verbose form.
//
// Header fields are listed in the order they were set. The values of fields that carry credentials
// (Authorization, Cookie, and any field whose name mentions a token, a secret, a password, a session, a
// key, a signature or authentication) are printed as "<redacted>". Secrets elsewhere are hidden the same
// way: the user information of a URL, the values of query and fragment items and of JSON body members
// whose names are such names. A body is read as JSON; one the JSON reader refuses (nested too deeply,
// text after the document, a syntax error) has its secret members hidden as text, a form body its secret
// items; a body in which a secret could stand unnamed is shown as "<body not shown: N bytes>".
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
    // A query item or JSON member name whose value is not shown.
    static bool isSecretName(std::string_view name);
    // The URL text with its user information and secret query and fragment values replaced by "<redacted>".
    static std::string redactedURL(std::string_view url);
    // The body with the values of secret members (at any depth) or form items replaced by "<redacted>",
    // or "<body not shown: N bytes>" when its secrets cannot be told apart; a body without secrets unchanged.
    static std::string redactedBody(const std::string& body);
    // An error as the platform writes it: Error Domain=<domain> Code=<code> "<description>".
    static std::string errorDescription(const ns::Error& error);
};

}  // namespace wyvo
