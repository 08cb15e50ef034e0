#include "ar/data/NetworkLogger.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A body of name=value items joined by "&", as a form sends it: only the characters a query may hold.
bool looksFormEncoded(std::string_view body) {
    if (body.find('=') == std::string_view::npos) return false;
    for (unsigned char c : body) {
        const bool allowed =
            std::isalnum(c) ||
            std::string_view("-._~!$&'()*+,;=:@/?%").find(static_cast<char>(c)) != std::string_view::npos;
        if (!allowed) return false;
    }
    return true;
}

// The end of the JSON string literal that opens at `start` (one past its closing quote), or the end of
// the text when it is never closed (then `closed`, when given, is set false).
std::size_t stringEnd(std::string_view text, std::size_t start, bool* closed = nullptr) {
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            if (closed) *closed = true;
            return i + 1;
        }
    }
    if (closed) *closed = false;
    return text.size();
}

// The text of a JSON string literal's contents with its escapes resolved (\u escapes of ASCII letters,
// digits and signs, which is what a name may hide behind; other escapes stay as written).
std::string unescapedName(std::string_view literal) {
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 >= literal.size()) {
            out += literal[i];
            continue;
        }
        const char next = literal[i + 1];
        if (next == 'u' && i + 5 < literal.size()) {
            unsigned code = 0;
            const auto [end, error] =
                std::from_chars(literal.data() + i + 2, literal.data() + i + 6, code, 16);
            if (error == std::errc() && end == literal.data() + i + 6 && code > 0x20 && code < 0x7f) {
                out += static_cast<char>(code);
                i += 5;
                continue;
            }
        }
        out += next;
        ++i;
    }
    return out;
}

// The end of the JSON value that begins at `start` (blanks skipped before it): a string literal, a list or
// an object up to its matching bracket (strings inside skipped), or a bare word up to the next separator;
// the end of the text when the value is not closed.
std::size_t valueEnd(std::string_view text, std::size_t start) {
    if (start >= text.size()) return start;
    if (text[start] == '"') return stringEnd(text, start);
    if (text[start] == '[' || text[start] == '{') {
        std::size_t depth = 0;
        for (std::size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i) - 1;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return i + 1;
            }
        }
        return text.size();
    }
    std::size_t i = start;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isBlank(text[i])) ++i;
    return i;
}

// JSON-like text that the JSON reader refused (nested too deeply, text after the document, a syntax error)
// with the values of secret-named members replaced. Nothing when a secret could stand where no member
// name shows it: a secret word outside the string literals, or in a literal that is never closed.
std::optional<std::string> redactedJSONText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t quote = std::min(text.find('"', i), text.size());
        const std::string_view between = text.substr(i, quote - i);
        if (NetworkLogger::isSecretName(between)) return std::nullopt;
        out += between;
        if (quote == text.size()) break;
        bool closed = false;
        const std::size_t end = stringEnd(text, quote, &closed);
        const std::string_view literal = text.substr(quote, end - quote);
        std::size_t after = end;
        while (after < text.size() && isBlank(text[after])) ++after;
        const bool isName = closed && after < text.size() && text[after] == ':';
        const std::string name = unescapedName(literal.substr(1, literal.size() - (closed ? 2 : 1)));
        if (!isName) {
            if (!closed && NetworkLogger::isSecretName(name)) return std::nullopt;
            out += literal;
            i = end;
            continue;
        }
        out += literal;
        out += text.substr(end, after + 1 - end);  // the blanks and the ":"
        i = after + 1;
        if (NetworkLogger::isSecretName(name)) {
            while (i < text.size() && isBlank(text[i])) out += text[i++];
            i = valueEnd(text, i);
            out += std::string("\"") + kRedacted + "\"";
        }
    }
    return out;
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
    for (std::string_view word :
         {"auth", "token", "secret", "password", "session", "cookie", "key", "signature"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

bool NetworkLogger::isSecretName(std::string_view name) {
    return isCredentialField(name);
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
    // The fragment first (its values are hidden like query values), then the query before it.
    const std::size_t hash = out.find('#');
    if (hash != std::string::npos)
        out.replace(hash + 1, std::string::npos, redactedQuery(std::string_view(out).substr(hash + 1)));
    if (const auto question = out.find('?'); question != std::string::npos && question < hash) {
        const std::size_t queryEnd = hash == std::string::npos ? out.size() : hash;
        out.replace(question + 1, queryEnd - question - 1,
                    redactedQuery(std::string_view(out).substr(question + 1, queryEnd - question - 1)));
    }
    return out;
}

std::string NetworkLogger::redactedBody(const std::string& body) {
    if (body.empty()) return body;
    if (auto json = ns::parseJSON(body)) {
        if (!json->is_structured()) return body;
        bool changed = false;
        redactMembers(*json, changed);
        return changed ? json->dump() : body;
    }
    if (looksFormEncoded(body)) return redactedQuery(body);
    if (auto text = redactedJSONText(body)) return *text;
    return "<body not shown: " + std::to_string(body.size()) + " bytes>";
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
