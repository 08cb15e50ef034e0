#pragma once
// Readable dumps of HTTP traffic on the console: one for an outgoing request, one for an incoming
// response, each framed by a banner and an end banner and printed only in the verbose form.
//
// Header fields are listed in the order they were set. One rule tells the names whose values are secrets:
// a name that holds, in any letter case, "pass", "pwd", "secret", "token", "credential", "auth", "key",
// "signature", "session" or "cookie" (Authorization, Set-Cookie, X-Api-Pass, passwd, client_secret, ...).
// The values of header fields, query and fragment items (split at "&" and ";"), JSON members at any
// depth, form items and multipart fields of such names are printed as "<redacted>", in request and
// response dumps alike; so is the user information of a URL. A URL is shown that way wherever it stands:
// in the dump's first line, in a header field (Location) and in a JSON string. A body is read as text in
// one pass (JSON-like text, a form, or multipart parts); one in which a secret could stand unnamed is
// shown as "<body not shown: N bytes>".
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

    // Whether a name (of a header field, a query, fragment or form item, a JSON member or a multipart field)
    // holds a secret, so that its value is not shown. The one rule for all of them.
    static bool isSecretName(std::string_view name);
    // The same rule, for header fields.
    static bool isCredentialField(std::string_view name);
    // The URL text with its user information and secret query and fragment values replaced by "<redacted>".
    static std::string redactedURL(std::string_view url);
    // The body with the values of secret members (at any depth), form items or multipart fields replaced by
    // "<redacted>", or "<body not shown: N bytes>" when its secrets cannot be told apart; a body without
    // secrets unchanged. `contentType` (the Content-Type field) gives a multipart body's boundary.
    static std::string redactedBody(const std::string& body, std::string_view contentType = {});
    // An error as the platform writes it: Error Domain=<domain> Code=<code> "<description>".
    static std::string errorDescription(const ns::Error& error);
};

}  // namespace wyvo
