#pragma once
// Console output. Every diagnostic line of the SDK goes through ns::log so tests can capture it.
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// Writes one line (a newline is added) to standard output, or to the active capture.
void log(std::string_view line);

// While alive, collects every logged line instead of printing it. Captures nest; the innermost wins.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

    struct Impl;

  private:
    Impl* impl_;
};

// Prints the message exactly (to standard error, with a newline) and aborts the process.
[[noreturn]] void fatalError(std::string_view message);

}  // namespace ns
