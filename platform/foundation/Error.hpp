#pragma once
#include <string>

namespace ns {

// A failure: a domain, a code and a human-readable description.
struct Error {
    std::string domain;
    long long code = 0;
    std::string description;

    std::string localizedDescription() const { return description; }
    bool operator==(const Error&) const = default;
};

}  // namespace ns
