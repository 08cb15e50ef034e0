/*
 * Runs blocking HTTP transfers with libcurl. perform checks the request, sets up an easy handle
 * and runs it, with two callbacks sharing one Transfer record. onHeader collects the header
 * fields, starts over at each new status line, and can stop the transfer when the declared
 * Content-Length passes the limit. onBody appends the body, holds it to the limit and reserves
 * room for it. Afterwards the Transfer's flags take precedence over libcurl's code when choosing
 * the HttpFailure, and the headers and body of a failed transfer are cleared. get and post fill in
 * an HttpRequest and call perform.
 */
#include "platform/foundation/HttpTransport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <string_view>

#include "platform/foundation/Text.hpp"

namespace ns {

namespace {

// curl_global_init must not run concurrently with itself, so call_once runs it exactly once, even
// when several threads start their first transfer together.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    HttpResponse* response;
    std::size_t limit;
    CURL* curl = nullptr;
    bool readsBody = true;  // false for HEAD: a declared length then tells of a body that does not come
    bool tooLarge = false;
    bool outOfMemory = false;
    bool reserved = false;
    long status = 0;  // of the reply whose header fields are coming in
};

// Called by libcurl (C code): nothing may be thrown through it.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    // Returning anything other than n makes libcurl abort the transfer with a write error. Both
    // limits rely on this.
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The check comes before the append, so the body never grows past the limit.
    if (t->response->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    try {
        if (!t->reserved) {
            // A declared length is reserved at once, so a large body is not copied while it grows.
            t->reserved = true;
            curl_off_t length = -1;
            // Only a positive length within the limit is reserved. An unknown length (-1) leaves
            // the string to grow as it goes.
            if (curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                static_cast<std::size_t>(length) <= t->limit) {
                t->response->body.reserve(static_cast<std::size_t>(length));
            }
        }
        t->response->body.append(data, n);
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Whether the reply whose header fields just ended declares a body longer than the limit. Only a reply
// that carries its body counts: not a HEAD reply, a redirect (followed without reading its body), a
// "100 Continue", a 204 or a 304 (whose Content-Length tells of a body not sent), nor a chunked reply
// (whose Content-Length does not count).
bool declaresTooMuch(const Transfer& t) {
    if (!t.readsBody || t.status < 200 || (t.status >= 300 && t.status < 400) || t.status == 204)
        return false;
    if (!t.response->header("Transfer-Encoding").empty()) return false;
    const std::string length = t.response->header("Content-Length");
    if (length.empty()) return false;
    unsigned long long declared = 0;
    const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), declared);
    // A length too big for unsigned long long surely passes the limit. Text with trailing
    // characters is ignored, and onBody then keeps the limit: with a limit of 1000, "1500" is
    // refused but "12abc" is not.
    if (ec == std::errc::result_out_of_range) return true;
    return ec == std::errc() && end == length.data() + length.size() && declared > t.limit;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    try {
        // libcurl hands over one header line at a time, with its CRLF. The blank line that ends a
        // reply's header block reaches the last branch below.
        std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            t->response->headers.clear();  // a new reply after a redirect or "100 Continue"
            t->response->body.clear();
            t->reserved = false;
            t->status = 0;
            if (const auto space = line.find(' '); space != std::string::npos) {
                const char* first = line.data() + space + 1;
                // The status is parsed from just after the first space and stops at the next one,
                // so "HTTP/1.1 404 Not Found" gives 404.
                std::from_chars(first, line.data() + line.size(), t->status);
            }
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            // trim strips spaces and the trailing CRLF: "Content-Type: text/html\r\n" becomes
            // ("Content-Type", "text/html").
            t->response->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        } else if (trim(line).empty() && declaresTooMuch(*t)) {
            // The header fields have ended: a body declared longer than the limit is refused before
            // any of it is read.
            t->tooLarge = true;
            return 0;  // stops the transfer
        }
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// An HTTP method token (RFC 9110): letters, digits and a few symbols, nothing else.
bool isMethodToken(const std::string& m) {
    // Only token characters pass, so the method cannot carry spaces or line breaks into the
    // request line.
    return !m.empty() && std::all_of(m.begin(), m.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

HttpFailure failureOf(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::cannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::timedOut;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:  // also "Received HTTP/0.9 when not allowed"
            return HttpFailure::notHttpReply;
        default:
            return HttpFailure::other;
    }
}

}  // namespace

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (equalsIgnoringCase(k, name)) return v;
    }
    return {};
}

HttpResponse HttpTransport::perform(const HttpRequest& request) {
    HttpResponse response;
    // Returns a copy of the response with only the error and failure set; status stays 0.
    auto refuse = [&](std::string why, HttpFailure failure) {
        response.error = std::move(why);
        response.failure = failure;
        return response;
    };
    if (!isMethodToken(request.method)) return refuse("Unsupported HTTP method", HttpFailure::invalidRequest);
    // The scheme is matched without regard to letter case ("HTTP://" is an http URL).
    auto hasScheme = [&](std::string_view prefix) {
        return request.url.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), request.url.begin(), [](char p, char c) {
                   // Only the URL side is lowered, so each prefix must be written in lower case.
                   return p == std::tolower(static_cast<unsigned char>(c));
               });
    };
    const bool http = hasScheme("http://") || hasScheme("https://");
    if (!http || hasLineBreak(request.url)) return refuse("Unsupported URL", HttpFailure::invalidRequest);
    for (const auto& [k, v] : request.headers) {
        // A name with a colon, an empty name, or a line break in a name or value would break the
        // header line built below.
        if (hasLineBreak(k) || hasLineBreak(v) || k.find(':') != std::string::npos || k.empty()) {
            return refuse("Invalid header field", HttpFailure::invalidRequest);
        }
    }
    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return refuse("Cannot start an HTTP transfer", HttpFailure::other);
    // Aggregate order: response, limit, then curl, which onBody needs for reading the declared
    // length.
    Transfer transfer{&response, request.maxBodyBytes, curl};
    transfer.readsBody = request.method != "HEAD";
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    // curl_slist_append copies the string, so the temporary built here may go away at once.
    for (const auto& [k, v] : request.headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Redirects are limited to the same two schemes. A Location with any other scheme ends in
    // CURLE_UNSUPPORTED_PROTOCOL, which is told apart below.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Negative values become 0, which libcurl takes as no limit. 30 seconds becomes 30000 ms.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.0, request.timeoutSeconds) * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(0.0, request.connectTimeoutSeconds) * 1000));
    // libcurl writes into errorBuffer during the transfer, so the buffer must stay alive until
    // curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // An empty string offers every encoding libcurl supports and has it decode them. onBody
    // therefore counts decoded bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST" || !request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so the request's body must outlive the transfer. The
        // explicit size lets bytes after a zero byte be sent too.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // CURLOPT_POST makes POST the verb. CUSTOMREQUEST puts any other method's name on the request
    // line, and puts "GET" back when a body has set POST.
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" && request.method != "POST") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET" && !request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    }

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        // Replies of any status end with CURLE_OK, leaving the error empty, so ok() is decided by
        // the status alone.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.status = 0;
        response.body.clear();
        response.headers.clear();
        if (transfer.tooLarge) {
            response.error = "Reply too large";
            response.failure = HttpFailure::tooLarge;
        } else if (transfer.outOfMemory) {
            response.error = "Reply too large for the memory available";
            response.failure = HttpFailure::tooLarge;
        } else {
            // libcurl's error buffer is preferred because it holds a more specific message than
            // the generic text for the code.
            response.error = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
            response.failure = failureOf(rc);
            // A redirect to a scheme the transport does not follow: a reply came, but the transfer failed.
            long status = 0;
            // This is the status of the last reply received, which for a refused redirect is the
            // 3xx that named the other scheme.
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            if (rc == CURLE_UNSUPPORTED_PROTOCOL && status >= 300 && status < 400) {
                response.failure = HttpFailure::redirectRefused;
            }
        }
    }
    // The header list must stay allocated until curl_easy_perform has returned; both are released
    // only then.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

HttpResponse HttpTransport::get(const std::string& url, std::vector<std::pair<std::string, std::string>> headers,
                                double timeoutSeconds) {
    HttpRequest r;
    r.url = url;
    r.headers = std::move(headers);
    r.timeoutSeconds = timeoutSeconds;
    return perform(r);
}

HttpResponse HttpTransport::post(const std::string& url, std::string body,
                                 std::vector<std::pair<std::string, std::string>> headers, double timeoutSeconds) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = std::move(body);
    r.headers = std::move(headers);
    r.timeoutSeconds = timeoutSeconds;
    return perform(r);
}

// Base64 in groups of three bytes. For "a:b", v = 0x613A62 splits into the indices 24, 19, 41 and
// 34, giving "YTpi".
std::string HttpTransport::basicAuthorization(const std::string& user, const std::string& password) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string in = user + ":" + password;
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over gives two characters and "=="; two bytes left over give three characters
    // and "=".
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return "Basic " + out;
}

}  // namespace ns
