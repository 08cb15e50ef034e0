#include "ar/data/NetworkLogger.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "ar/data/URLComponents.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

std::string shownValue(const std::string& name, const std::string& value) {
    if (NetworkLogger::isSecretName(name)) return "<redacted>";
    // A field that holds a URL (Location, Referer, ...) shows it as every URL is shown.
    if (value.find_first_of("?#") != std::string::npos || value.find("://") != std::string::npos)
        return NetworkLogger::redactedURL(value);
    return value;
}

std::string utf8OrNothing(const std::string& bytes) {
    return isValidUTF8(bytes) ? bytes : std::string();
}

constexpr const char* kRedacted = "<redacted>";

// The raw (percent-encoded) query, or form, with the values of secret items replaced. Items are split at
// "&" and at ";", which some servers take as the same separator.
std::string redactedQuery(std::string_view query) {
    std::string out;
    out.reserve(query.size());
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find_first_of("&;", start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view item = query.substr(start, end - start);
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const std::string decodedName = URLComponents::percentDecoded(name).value_or(std::string(name));
        if (equals != std::string_view::npos && NetworkLogger::isSecretName(decodedName)) {
            out += name;
            out += '=';
            out += kRedacted;
        } else {
            out += item;
        }
        if (end < query.size()) out += query[end];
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
        const std::string_view inner = literal.substr(1, literal.size() - (closed ? 2 : 1));
        // The name as its reader takes it: only a literal with escapes needs them resolved.
        auto holdsSecretName = [&] {
            return NetworkLogger::isSecretName(
                inner.find('\\') == std::string_view::npos ? std::string(inner) : unescapedName(inner));
        };
        if (!isName) {
            if (!closed && holdsSecretName()) return std::nullopt;
            if (closed && (inner.find_first_of("?#") != std::string_view::npos ||
                           inner.find("://") != std::string_view::npos)) {
                // A URL in a value is shown as every URL is shown.
                out += '"';
                out += NetworkLogger::redactedURL(inner);
                out += '"';
            } else {
                out += literal;
            }
            i = end;
            continue;
        }
        out += literal;
        out += text.substr(end, after + 1 - end);  // the blanks and the ":"
        i = after + 1;
        if (holdsSecretName()) {
            while (i < text.size() && isBlank(text[i])) out += text[i++];
            i = valueEnd(text, i);
            out += '"';
            out += kRedacted;
            out += '"';
        }
    }
    return out;
}

// Text that is neither JSON nor a form nor multipart as its reader would: a form's secret items hidden,
// JSON-like text's secret members hidden; nothing when its secrets cannot be told apart.
std::optional<std::string> redactedText(std::string_view text) {
    if (looksFormEncoded(text)) return redactedQuery(text);
    return redactedJSONText(text);
}

std::string notShown(std::string_view what, std::size_t bytes) {
    return "<" + std::string(what) + " not shown: " + std::to_string(bytes) + " bytes>";
}

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value of parameter `param` of a header field value such as `form-data; name="password"` (quotes
// taken off), or nothing.
std::optional<std::string_view> headerParameter(std::string_view value, std::string_view param) {
    std::size_t start = value.find(';');
    while (start != std::string_view::npos) {
        std::size_t end = value.find(';', start + 1);
        std::string_view item =
            value.substr(start + 1, (end == std::string_view::npos ? value.size() : end) - start - 1);
        const std::size_t equals = item.find('=');
        if (equals != std::string_view::npos &&
            ns::equalsIgnoringCase(trimmedBlanks(item.substr(0, equals)), param)) {
            std::string_view v = trimmedBlanks(item.substr(equals + 1));
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            return v;
        }
        start = end;
    }
    return std::nullopt;
}

// One part of a multipart body: its header fields (secret ones hidden) and its content, hidden whole when
// the part's name (Content-Disposition: form-data; name="...") is a secret one, else shown as a body is.
std::string redactedPart(std::string_view part) {
    std::size_t headersEnd = part.find("\r\n\r\n");
    std::size_t contentStart = headersEnd == std::string_view::npos ? headersEnd : headersEnd + 4;
    if (headersEnd == std::string_view::npos && (headersEnd = part.find("\n\n")) != std::string_view::npos)
        contentStart = headersEnd + 2;
    std::string out;
    bool secret = false;
    std::string_view content = part;
    if (headersEnd != std::string_view::npos) {
        std::size_t line = 0;
        while (line < contentStart) {
            std::size_t lineEnd = part.find('\n', line);
            if (lineEnd == std::string_view::npos || lineEnd >= contentStart) lineEnd = contentStart - 1;
            std::string_view text = part.substr(line, lineEnd + 1 - line);
            line = lineEnd + 1;
            const std::size_t kept = text.find_last_not_of("\r\n");
            const std::string_view lineBreak = kept == std::string_view::npos ? text : text.substr(kept + 1);
            text.remove_suffix(lineBreak.size());
            const std::size_t colon = text.find(':');
            if (colon == std::string_view::npos) {
                auto shown = redactedText(text);
                if (!shown) return notShown("part", part.size());
                out += *shown;
            } else {
                const std::string name(trimmedBlanks(text.substr(0, colon)));
                const std::string value(trimmedBlanks(text.substr(colon + 1)));
                if (ns::equalsIgnoringCase(name, "Content-Disposition")) {
                    const auto field = headerParameter(value, "name");
                    secret = secret || (field && NetworkLogger::isSecretName(*field));
                }
                out += text.substr(0, colon + 1);
                out += ' ';
                out += shownValue(name, value);
            }
            out += lineBreak;
        }
        content = part.substr(contentStart);
    }
    // The line break before the next boundary belongs to it, not to the content.
    const bool carriageReturn = !content.empty() && content.back() == '\r';
    if (carriageReturn) content.remove_suffix(1);
    if (secret) {
        out += kRedacted;
    } else if (auto shown = redactedText(content)) {
        out += *shown;
    } else {
        out += notShown("part", content.size());
    }
    if (carriageReturn) out += '\r';
    return out;
}

// A multipart body (form-data, as a form with files sends it) whose parts are separated by lines of
// "--" and the boundary, each part shown as redactedPart shows it; nothing when the body does not hold
// that boundary, or when text around the parts could hold a secret.
std::optional<std::string> redactedMultipart(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    std::size_t first = body.rfind(delimiter, 0) == 0 ? 0 : body.find("\n" + delimiter);
    if (first == std::string_view::npos) return std::nullopt;
    if (first > 0) ++first;
    std::string out;
    out.reserve(body.size());
    // The preamble before the first boundary, not part of any field.
    auto preamble = redactedText(body.substr(0, first));
    if (!preamble) return std::nullopt;
    out += *preamble;
    std::size_t at = first;  // at a boundary line
    const std::string separator = "\n" + delimiter;
    while (at < body.size()) {
        // The boundary, then "--" after the last one, blanks and the line break.
        out += delimiter;
        const std::size_t rest = at + delimiter.size();
        std::size_t lineEnd = body.find('\n', rest);
        lineEnd = lineEnd == std::string_view::npos ? body.size() : lineEnd + 1;
        auto tail = redactedText(body.substr(rest, lineEnd - rest));
        if (!tail) return std::nullopt;
        out += *tail;
        if (lineEnd >= body.size()) break;
        const std::size_t next = body.find(separator, lineEnd);
        const std::size_t partEnd = next == std::string_view::npos ? body.size() : next;
        out += redactedPart(body.substr(lineEnd, partEnd - lineEnd));
        if (next == std::string_view::npos) break;
        out += '\n';
        at = next + 1;
    }
    return out;
}

// The boundary of a multipart body: from its content type when that says multipart, else from a first
// line of "--" and a boundary as RFC 2046 allows it (at most 70 of its characters).
std::optional<std::string> multipartBoundary(std::string_view body, std::string_view contentType) {
    if (ns::lowercase(trimmedBlanks(contentType)).rfind("multipart/", 0) == 0) {
        if (auto boundary = headerParameter(contentType, "boundary"); boundary && !boundary->empty())
            return std::string(*boundary);
    }
    if (body.rfind("--", 0) != 0) return std::nullopt;
    std::size_t end = body.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    if (end > 0 && body[end - 1] == '\r') --end;
    const std::string_view boundary = body.substr(2, end - 2);
    // The first line is shown as it stands: it may not hold a secret's name.
    if (boundary.empty() || boundary.size() > 70 || boundary.back() == ' ' ||
        NetworkLogger::isSecretName(boundary))
        return std::nullopt;
    for (unsigned char c : boundary) {
        if (!std::isalnum(c) &&
            std::string_view("'()+_,-./:=? ").find(static_cast<char>(c)) == std::string_view::npos)
            return std::nullopt;
    }
    return std::string(boundary);
}

std::string contentType(const HTTPHeaderFields& fields) {
    for (const auto& [name, value] : fields) {
        if (ns::equalsIgnoringCase(name, "Content-Type")) return value;
    }
    return {};
}

// Prints the end banner when it goes out of scope, after everything else of the dump.
struct EndBanner {
    ~EndBanner() { ns::log(NetworkLogger::kEndBanner); }
};

}  // namespace

bool NetworkLogger::isSecretName(std::string_view name) {
    // The one rule for every name whose value is hidden: header fields, query, fragment and form items,
    // JSON members and multipart fields. Letters are compared without regard to case, without a copy.
    auto sameLetter = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; };
    for (std::string_view word :
         {"pass", "pwd", "secret", "token", "credential", "auth", "key", "signature", "session", "cookie"}) {
        if (std::search(name.begin(), name.end(), word.begin(), word.end(), sameLetter) != name.end())
            return true;
    }
    return false;
}

bool NetworkLogger::isCredentialField(std::string_view name) {
    return isSecretName(name);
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

std::string NetworkLogger::redactedBody(const std::string& body, std::string_view contentType) {
    // Read as text in one pass, whatever the body holds: no document is built, so a body of any size or
    // depth takes time and room in proportion to its bytes.
    if (body.empty()) return body;
    if (const auto boundary = multipartBoundary(body, contentType)) {
        if (auto shown = redactedMultipart(body, *boundary)) return std::move(*shown);
    }
    if (auto shown = redactedText(body)) return std::move(*shown);
    return notShown("body", body.size());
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

    std::string text = redactedURL(url) + " \n\n\n" + request.httpMethod.value_or("") + " " + path + "?" +
                       query + " HTTP/1.1 \n\nHOST: " + host + "\n";
    for (const auto& [name, value] : request.allHTTPHeaderFields) {
        text += name + ": " + shownValue(name, value) + " \n";
    }
    if (request.httpBody)
        text +=
            "\n " + redactedBody(utf8OrNothing(*request.httpBody), contentType(request.allHTTPHeaderFields));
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
    if (data) {
        const std::string type = response ? contentType(response->allHeaderFields) : std::string();
        text += "\n" + redactedBody(utf8OrNothing(*data), type) + "\n";
    }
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
