/*
 * Sends each logged line to the innermost live capture, or else to standard output with a newline
 * and a flush. A LogCapture pushes its Impl onto a shared stack when built and takes it off when
 * destroyed. All capture access goes through one mutex, so a capture also collects lines logged by
 * other threads.
 */
#include "platform/foundation/Log.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ns {

struct LogCapture::Impl {
    std::vector<std::string> lines;
};

namespace {

// One lock for the capture stack and every capture's lines, so logging from any thread is safe.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture::Impl*>& captureStack() {
    static std::vector<LogCapture::Impl*> stack;
    return stack;
}

}  // namespace

void log(std::string_view line) {
    std::lock_guard lock(logMutex());
    auto& stack = captureStack();
    if (!stack.empty()) {
        stack.back()->lines.emplace_back(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogCapture::LogCapture() : impl_(new Impl) {
    std::lock_guard lock(logMutex());
    captureStack().push_back(impl_);
}

LogCapture::~LogCapture() {
    {
        std::lock_guard lock(logMutex());
        auto& stack = captureStack();
        // Removed by value rather than popped, so a capture destroyed out of nesting order still
        // takes off only its own entry.
        stack.erase(std::remove(stack.begin(), stack.end(), impl_), stack.end());
    }
    // Freed only after leaving the stack, so no concurrent log can append to deleted lines.
    delete impl_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(logMutex());
    return impl_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(logMutex());
    return std::any_of(impl_->lines.begin(), impl_->lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void LogCapture::clear() {
    std::lock_guard lock(logMutex());
    impl_->lines.clear();
}

void fatalError(std::string_view message) {
    // Flushed first so output already buffered appears before the fatal message.
    std::fflush(stdout);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ns
