/*
 * Serves the current token over HTTP from a background thread. Impl keeps the token behind a mutex
 * so that setToken can replace it while the handler reads it on the server's thread; the request
 * counter is atomic for the same reason. start binds the socket, launches the listening thread and
 * waits until the loop runs. stop halts the server and joins the thread, and the destructor calls
 * stop, so the thread never outlives Impl.
 */
#include "services/token-server/TokenServer.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace wyvo {

struct TokenServer::Impl {
    mutable std::mutex mutex;  // token
    std::string token;
    std::atomic<std::size_t> requests{0};
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
};

TokenServer::TokenServer(std::string token) : impl_(std::make_unique<Impl>()) {
    impl_->token = std::move(token);
}

TokenServer::~TokenServer() {
    stop();
}

int TokenServer::start(int port, const std::string& host) {
    if (impl_->server) throw std::runtime_error("token server is already running");
    auto server = std::make_unique<httplib::Server>();
    Impl* impl = impl_.get();
    // The handler holds a raw Impl pointer. This holds up because stop() joins the server's thread
    // before impl_ is freed. The token is copied under the lock and the reply is built after the
    // lock is released.
    server->Get("/token", [impl](const httplib::Request&, httplib::Response& response) {
        std::string token;
        {
            std::lock_guard lock(impl->mutex);
            token = impl->token;
        }
        ++impl->requests;
        response.set_content(nlohmann::json{{"token", token}}.dump(), "application/json");
    });
    // With port 0, bind_to_any_port returns the port the system chose. Otherwise the boolean from
    // bind_to_port is mapped to the requested port, or to -1 on failure.
    const int bound =
        port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("token server cannot listen on " + host + ":" + std::to_string(port));
    httplib::Server* raw = server.get();
    impl_->thread = std::thread([raw] { raw->listen_after_bind(); });
    // The socket is listening already; wait (briefly) until the loop runs so that stop() can end it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond for at most 10 seconds.
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server is stored before the running check so that stop() on failure can find it, stop it
    // and join its thread.
    impl_->server = std::move(server);
    impl_->port = bound;
    if (!impl_->server->is_running()) {
        stop();
        throw std::runtime_error("token server did not start");
    }
    return bound;
}

void TokenServer::stop() {
    if (!impl_->server) return;
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->server.reset();
    impl_->port = 0;
}

bool TokenServer::isRunning() const {
    return impl_->server != nullptr;
}

int TokenServer::port() const {
    return impl_->port;
}

void TokenServer::setToken(std::string token) {
    std::lock_guard lock(impl_->mutex);
    impl_->token = std::move(token);
}

std::size_t TokenServer::requestCount() const {
    return impl_->requests.load();
}

}  // namespace wyvo
