/*
 * Checks the text each QXError case gives through description(), that localizedDescription() and
 * the boxed ns::Error show only the platform's generic sentence with the case number, and that
 * LocalizationState carries an error only in its error case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ar/common/LocalizationState.hpp"
#include "ar/common/QXError.hpp"

using wyvo::LocalizationState;
using wyvo::QXError;

TEST(QXError, DescriptionsOfEveryCase) {
    const auto wrapped =
        std::make_shared<const ns::Error>(ns::Error{"NSURLErrorDomain", -1001, "Timed out."});
    struct Case {
        const char* name;
        QXError error;
        std::string description;
    };
    // The AR case ignores its message; the map and localize cases append the message, or nothing
    // after the trailing space; the generic case appends the wrapped error's text, or nothing when
    // there is none.
    const Case cases[] = {
        {"map, no message", QXError::failedToInitialiseIndoorMap(std::nullopt),
         "Failed to initalise indoor map "},
        {"map, message", QXError::failedToInitialiseIndoorMap("X"), "Failed to initalise indoor map X"},
        {"AR, no message", QXError::failedToInitializeAR(std::nullopt),
         "Failed to initialize AR. Please try again"},
        {"AR, message", QXError::failedToInitializeAR("X"), "Failed to initialize AR. Please try again"},
        {"localize, no message", QXError::failedToLocalize(std::nullopt), "Failed to localize. "},
        {"localize, message", QXError::failedToLocalize("Cannot find map data against"),
         "Failed to localize. Cannot find map data against"},
        {"generic", QXError::generic(wrapped),
         "Your request could not be processed, please try again. Timed out."},
        {"generic, no error", QXError::generic(nullptr),
         "Your request could not be processed, please try again. "},
        {"timeout", QXError::timeout(), "The request timed out. Please check the IP Address"},
        {"offline", QXError::noInternetConnection(), "Please check your internet connection."},
        {"map unavailable", QXError::mapUnavailable(), "AR map unavailable for the floor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.description(), c.description);
        // The localized description is the platform's generic text, never the description.
        const std::string generic = "The operation couldn\u2019t be completed. (WyvoARKit.QXError error " +
                                    std::to_string(static_cast<int>(c.error.kind())) + ".)";
        EXPECT_EQ(c.error.localizedDescription(), generic);
        // Boxing keeps the same domain and generic text the direct call gives.
        const ns::Error boxed = c.error.asError();
        EXPECT_EQ(boxed.domain, "WyvoARKit.QXError");
        EXPECT_EQ(boxed.localizedDescription(), generic);
    }
    // Fixes mapUnavailable's number at 6 independently of the loop's computed value.
    EXPECT_EQ(QXError::mapUnavailable().localizedDescription(),
              "The operation couldn\u2019t be completed. (WyvoARKit.QXError error 6.)");
    // The wrapped error is shared, not copied.
    EXPECT_EQ(QXError::generic(wrapped).error(), wrapped);
}

TEST(LocalizationState, ErrorCarriesItsPayloadAndOthersNone) {
    // The error state keeps both the error's kind and its message.
    const LocalizationState failed =
        LocalizationState::error(QXError::failedToLocalize("Cannot find localized anchor data"));
    ASSERT_EQ(failed.kind(), LocalizationState::Kind::error);
    ASSERT_TRUE(failed.error().has_value());
    EXPECT_EQ(failed.error()->kind(), QXError::Kind::failedToLocalize);
    EXPECT_EQ(failed.error()->message(), "Cannot find localized anchor data");
    EXPECT_EQ(LocalizationState::finished().kind(), LocalizationState::Kind::finished);
    // States other than error carry no payload.
    EXPECT_FALSE(LocalizationState::finished().error().has_value());
}
