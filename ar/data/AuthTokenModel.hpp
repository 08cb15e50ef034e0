#pragma once
// The token service's reply: {"token": "..."}.
#include <nlohmann/json.hpp>
#include <string>

namespace wyvo {

struct AuthTokenModel {
    std::string token;
};

// Writing gives an object with the single key "token". Reading throws nlohmann::json::exception unless
// the JSON is an object whose "token" is a string; other keys are ignored.
void to_json(nlohmann::json& json, const AuthTokenModel& model);
void from_json(const nlohmann::json& json, AuthTokenModel& model);

}  // namespace wyvo
