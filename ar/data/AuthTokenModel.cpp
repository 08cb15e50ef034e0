#include "ar/data/AuthTokenModel.hpp"

namespace wyvo {

void to_json(nlohmann::json& json, const AuthTokenModel& model) {
    json = nlohmann::json{{"token", model.token}};
}

void from_json(const nlohmann::json& json, AuthTokenModel& model) {
    // at() throws when the value is not an object or lacks the key; get<std::string>() when it is no string.
    model.token = json.at("token").get<std::string>();
}

}  // namespace wyvo
