/*
 * Builds the token service's URL and its GET endpoint, and keeps one process-wide TokenService
 * behind a mutex: shared returns a copy taken under the lock and setShared replaces it under the
 * same lock.
 */
#include "ar/data/TokenService.hpp"

#include <mutex>

namespace wyvo {

namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

TokenService& sharedService() {
    static TokenService service;
    return service;
}

}  // namespace

std::string TokenService::url() const {
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) +
           (path.empty() || path.front() != '/' ? "/" : "") + path;
}

Endpoint TokenService::endpoint() const {
    Endpoint endpoint(url(), RequestMethod::get, std::nullopt, std::nullopt);
    endpoint.maxReplyBytes = kMaxReplyBytes;
    return endpoint;
}

TokenService TokenService::shared() {
    std::lock_guard lock(sharedMutex());
    return sharedService();
}

void TokenService::setShared(TokenService service) {
    std::lock_guard lock(sharedMutex());
    sharedService() = std::move(service);
}

}  // namespace wyvo
