#pragma once
// Two settings of the environment the host runs in, read from the host's Info.plist (an XML property
// list whose top level is a dictionary): the root URL under "BASE_URL" and an outside service's
// application id under "ONE_SIGNAL_APP_ID". Nothing in the SDK reads them; they serve the host.
//
// Where the Info.plist is: the path given to setInfoPlistPath, or else "Info.plist" in the folder of the
// running program. Each value is read on its first use, once per process, and kept:
//   - no readable Info.plist (missing, unreadable, or larger than a property list may be): the process
//     stops with "Plist file not found" (after a console line saying which file and why);
//   - a malformed one (not a property list, top level not a dictionary): the process stops with
//     "Plist file <path> is malformed: <why>";
//   - "BASE_URL" missing or not text: "Root URL not set in plist for this environment";
//   - "ONE_SIGNAL_APP_ID" missing or not text: "OneSignalAppId not set in plist for this environment".
// The texts are returned as written (an empty one included). Safe to read from several threads.
#include <string>

#include "platform/foundation/Value.hpp"

namespace wyvo {

class Environment {
  public:
    struct PlistKeys {
        static constexpr const char* baseURL = "BASE_URL";
        static constexpr const char* oneSignalAppId = "ONE_SIGNAL_APP_ID";
    };

    static std::string baseURL();
    static std::string oneSignalAppId();

    // Takes effect for reads that have not happened yet.
    static void setInfoPlistPath(std::string path);
    static std::string infoPlistPath();
    // Forgets the values read so far and the path set. For tests.
    static void resetForTesting();

  private:
    static const ns::Dict& infoDictionary();
};

}  // namespace wyvo
