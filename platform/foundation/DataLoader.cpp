#include "platform/foundation/DataLoader.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace ns {

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

// "%20" and the like, as file:// paths carry them; a bad escape leaves the text as it is.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the '%'. "a%20b" becomes "a b", while a trailing "%2" or
        // "%zz" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            auto hex = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::optional<std::string> DataLoader::dataWithContentsOfURL(const std::string& url) {
    if (startsWith(url, "http://") || startsWith(url, "https://")) {
        HttpResponse response = HttpTransport::get(url);
        if (!response.ok()) return std::nullopt;
        return std::move(response.body);
    }
    if (startsWith(url, "file://")) {
        std::string path = url.substr(7);
        if (startsWith(path, "localhost/")) path = path.substr(9);
        if (!startsWith(path, "/")) return std::nullopt;  // file://host/... names another machine
        return dataWithContentsOfFile(percentDecoded(path));
    }
    return std::nullopt;
}

std::optional<std::string> DataLoader::dataWithContentsOfFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    // The error_code overload does not throw. A missing path or a folder gives false here.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only a read error on the input counts. An empty file gives an empty string, not nothing.
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

std::optional<std::string> DataLoader::dataWithContentsOfURLOrFile(const std::string& source) {
    // Any text that is not a readable address is then tried as a path, including a web address
    // whose request failed.
    if (auto data = dataWithContentsOfURL(source)) return data;
    return dataWithContentsOfFile(source);
}

void DataLoader::loadURLOrFile(std::string source, Completion completion) {
    // The source and completion are moved into the task. mutable lets them be moved out again into
    // the main-queue task.
    GlobalQueue::shared().async([source = std::move(source), completion = std::move(completion)]() mutable {
        auto data = dataWithContentsOfURLOrFile(source);
        // Without a completion the read still happens, but its result is dropped.
        if (!completion) return;
        MainQueue::async([completion = std::move(completion), data = std::move(data)]() mutable {
            completion(std::move(data));
        });
    });
}

}  // namespace ns
