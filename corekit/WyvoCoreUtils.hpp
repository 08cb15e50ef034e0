#pragma once
#include <functional>
#include <string>

#include "platform/foundation/Value.hpp"

namespace wyvo {

class WyvoCoreUtils {
public:
    // Parses UTF-8 JSON text holding an object. The handler runs once, before this call returns (on the
    // caller's thread, the main thread in every use), with an empty error text and the object, or with
    // an error text and an empty dictionary.
    static void parseJSONWithData(const std::string& data,
                                  const std::function<void(const std::string& error, const ns::Dict& dictionary)>& completionHandler);
};

}  // namespace wyvo
