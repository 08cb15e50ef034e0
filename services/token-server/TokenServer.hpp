#pragma once
// A token service on this machine: an HTTP server that answers `GET /token` with {"token": "..."}
// (status 200, application/json) and every other request with 404. It serves on a thread of its own
// from start() until stop() or its destruction. It prints nothing (tokens stay out of the logs).
#include <cstddef>
#include <memory>
#include <string>

namespace wyvo {

class TokenServer {
  public:
    explicit TokenServer(std::string token);
    ~TokenServer();
    TokenServer(const TokenServer&) = delete;
    TokenServer& operator=(const TokenServer&) = delete;

    // Listens on `host` at `port` (0: a free port the system picks) and returns the port. Throws
    // std::runtime_error when it cannot listen there or is already running.
    int start(int port = 0, const std::string& host = "127.0.0.1");
    // Stops serving and waits for the server's thread; does nothing when not running.
    void stop();
    bool isRunning() const;
    // The port it listens on (0 when not running).
    int port() const;

    // The token handed out from now on.
    void setToken(std::string token);
    // How many token requests it has answered.
    std::size_t requestCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace wyvo
