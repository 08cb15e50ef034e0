#pragma once
// A cpp-httplib server on 127.0.0.1 with a port the system picks, run on its own thread for one test.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace wyvo::test {

class LoopbackServer {
public:
    httplib::Server server;

    // Call after the handlers are set.
    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace wyvo::test
