#pragma once
// Reading the bytes behind a web address or a file, now or on the global queue with the result handed
// to the main queue.
//
// A source is an http:// or https:// address (a reply with a 2xx status counts), a file:// URL, or,
// for the calls that accept one, a plain file path.
#include <functional>
#include <optional>
#include <string>

namespace ns {

class DataLoader {
  public:
    using Completion = std::function<void(std::optional<std::string> data)>;

    // The bytes at a web or file:// address; nothing for a failed read or a text that is no such address.
    static std::optional<std::string> dataWithContentsOfURL(const std::string& url);
    // The bytes of a file; nothing when it cannot be read (or is no regular file).
    static std::optional<std::string> dataWithContentsOfFile(const std::string& path);
    // The address first, then the text as a file path.
    static std::optional<std::string> dataWithContentsOfURLOrFile(const std::string& source);

    // Reads the address or file on the global queue; the completion (when set) runs on the main queue.
    static void loadURLOrFile(std::string source, Completion completion);
};

}  // namespace ns
