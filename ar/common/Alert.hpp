#pragma once
// Titles and button texts of the AR layer's alerts.
#include <string>

namespace wyvo {

struct Alert {
    static inline const std::string alert = "Alert";
    static inline const std::string error = "Error";
    static inline const std::string okButton = "OK";
    static inline const std::string tryAgainButton = "Try Again";
    static inline const std::string cancelbutton = "Cancel";
    static inline const std::string settings = "Settings";
};

}  // namespace wyvo
