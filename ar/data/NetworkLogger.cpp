#include "ar/data/NetworkLogger.hpp"

#include "ar/data/URLComponents.hpp"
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

std::string NetworkLogger::errorDescription(const ns::Error& error) {
    return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" +
           error.description + "\"";
}

std::string NetworkLogger::requestDump(const URLRequest& request) {
    const std::string url = request.url.value_or("");
    const auto components = URLComponents::parse(url);
    const std::string path = components ? components->path() : std::string();
    const std::string query = components ? components->query().value_or("") : std::string();
    const std::string host = components ? components->host().value_or("") : std::string();

    std::string text = url + " \n\n\n" + request.httpMethod.value_or("") + " " + path + "?" + query +
                       " HTTP/1.1 \n\nHOST: " + host + "\n";
    for (const auto& [name, value] : request.allHTTPHeaderFields) {
        text += name + ": " + shownValue(name, value) + " \n";
    }
    if (request.httpBody) text += "\n " + utf8OrNothing(*request.httpBody);
    return text;
}

std::string NetworkLogger::responseDump(const std::optional<HTTPURLResponse>& response,
                                        const std::optional<std::string>& data,
                                        const std::optional<ns::Error>& error) {
    const std::optional<std::string> url = response ? response->url : std::nullopt;
    const auto components = URLComponents::parse(url.value_or(""));
    const std::string path = components ? components->path() : std::string();
    const std::string query = components ? components->query().value_or("") : std::string();

    std::string text;
    if (url) text += *url + "\n\n";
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
