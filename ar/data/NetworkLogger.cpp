#include "ar/data/NetworkLogger.hpp"

#include <vector>

#include "ar/data/URLComponents.hpp"
#include "platform/foundation/JSON.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

std::string shownValue(const std::string& name, const std::string& value) {
    return NetworkLogger::isCredentialField(name) ? std::string("<redacted>") : value;
}

std::string utf8OrNothing(const std::string& bytes) {
    return isValidUTF8(bytes) ? bytes : std::string();
}

constexpr const char* kRedacted = "<redacted>";

// The raw (percent-encoded) query with the values of secret items replaced.
std::string redactedQuery(std::string_view query) {
    std::string out;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view item = query.substr(start, end - start);
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const std::string decodedName = URLComponents::percentDecoded(name).value_or(std::string(name));
        if (start > 0) out += '&';
        if (equals != std::string_view::npos && NetworkLogger::isSecretName(decodedName)) {
            out += std::string(name) + "=" + kRedacted;
        } else {
            out += item;
        }
        start = end + 1;
    }
    return out;
}

// The query as the dump shows it: decoded, secrets hidden; empty when it does not decode to UTF-8.
std::string shownQuery(const std::optional<URLComponents>& components) {
    if (!components || !components->percentEncodedQuery) return {};
    const auto decoded = URLComponents::percentDecoded(redactedQuery(*components->percentEncodedQuery));
    return decoded && isValidUTF8(*decoded) ? *decoded : std::string();
}

void redactMembers(nlohmann::ordered_json& json, bool& changed) {
    // Bounded by the parse's depth limit.
    if (json.is_object()) {
        for (auto& [name, value] : json.items()) {
            if (NetworkLogger::isSecretName(name)) {
                value = kRedacted;
                changed = true;
            } else {
                redactMembers(value, changed);
            }
        }
    } else if (json.is_array()) {
        for (auto& item : json) redactMembers(item, changed);
    }
}

// Prints the end banner when it goes out of scope, after everything else of the dump.
struct EndBanner {
    ~EndBanner() { ns::log(NetworkLogger::kEndBanner); }
};

}  // namespace

bool NetworkLogger::isCredentialField(std::string_view name) {
    const std::string lower = ns::lowercase(name);
    if (lower == "cookie" || lower == "set-cookie") return true;
    for (std::string_view word :
         {"auth", "token", "secret", "password", "session", "api-key", "apikey", "api_key"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

bool NetworkLogger::isSecretName(std::string_view name) {
    if (isCredentialField(name)) return true;
    const std::string lower = ns::lowercase(name);
    for (std::string_view word : {"key", "signature"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string NetworkLogger::redactedURL(std::string_view url) {
    std::string out(url);
    // User information: between "//" and the last "@" of the authority.
    if (const auto slashes = out.find("//"); slashes != std::string::npos) {
        const std::size_t authority = slashes + 2;
        std::size_t authorityEnd = out.find_first_of("/?#", authority);
        if (authorityEnd == std::string::npos) authorityEnd = out.size();
        const std::size_t at = out.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
        if (at != std::string::npos && at >= authority) out.replace(authority, at - authority, kRedacted);
    }
    if (const auto question = out.find('?'); question != std::string::npos) {
        std::size_t queryEnd = out.find('#', question);
        if (queryEnd == std::string::npos) queryEnd = out.size();
        out.replace(question + 1, queryEnd - question - 1,
                    redactedQuery(std::string_view(out).substr(question + 1, queryEnd - question - 1)));
    }
    return out;
}

std::string NetworkLogger::redactedBody(const std::string& body) {
    auto json = ns::parseJSON(body);
    if (!json || !json->is_structured()) return body;
    bool changed = false;
    redactMembers(*json, changed);
    return changed ? json->dump() : body;
}

std::string NetworkLogger::errorDescription(const ns::Error& error) {
    return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" +
           error.description + "\"";
}

std::string NetworkLogger::requestDump(const URLRequest& request) {
    const std::string url = request.url.value_or("");
    const auto components = URLComponents::parse(url);
    const std::string path = components ? components->path() : std::string();
    const std::string query = shownQuery(components);
    const std::string host = components ? components->host().value_or("") : std::string();

    std::string text = redactedURL(url) + " \n\n\n" + request.httpMethod.value_or("") + " " + path + "?" + query +
                       " HTTP/1.1 \n\nHOST: " + host + "\n";
    for (const auto& [name, value] : request.allHTTPHeaderFields) {
        text += name + ": " + shownValue(name, value) + " \n";
    }
    if (request.httpBody) text += "\n " + redactedBody(utf8OrNothing(*request.httpBody));
    return text;
}

std::string NetworkLogger::responseDump(const std::optional<HTTPURLResponse>& response,
                                        const std::optional<std::string>& data,
                                        const std::optional<ns::Error>& error) {
    const std::optional<std::string> url = response ? response->url : std::nullopt;
    const auto components = URLComponents::parse(url.value_or(""));
    const std::string path = components ? components->path() : std::string();
    const std::string query = shownQuery(components);

    std::string text;
    if (url) text += redactedURL(*url) + "\n\n";
    if (response) text += "HTTP " + std::to_string(response->statusCode) + " " + path + "?" + query + "\n";
    if (components && components->host()) text += "Host: " + *components->host() + "\n";
    if (response) {
        for (const auto& [name, value] : response->allHeaderFields)
            text += name + ": " + shownValue(name, value) + "\n";
    }
    if (data) text += "\n" + utf8OrNothing(*data) + "\n";
    if (error) text += "\nError in API RESPONSE: " + errorDescription(*error) + "\n";
    return text;
}

void NetworkLogger::log(const URLRequest& request, bool isVerbose) {
    if (!isVerbose) return;
    ns::log(kRequestBanner);
    EndBanner end;
    ns::log(requestDump(request));
}

void NetworkLogger::log(const std::optional<HTTPURLResponse>& response,
                        const std::optional<std::string>& data, const std::optional<ns::Error>& error,
                        bool isVerbose) {
    if (!isVerbose) return;
    ns::log(kResponseBanner);
    EndBanner end;
    ns::log(responseDump(response, data, error));
}

}  // namespace wyvo
