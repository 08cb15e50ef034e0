/*
 * Tests the XML property-list reader and the Environment settings read through it.
 * PropertyList::read turns a document into a JSON-like value plus an optional error, and the cases
 * check each accepted kind of value, each refused input and the exact reasons given. Environment
 * reads BASE_URL and ONE_SIGNAL_APP_ID from the Info.plist named by setInfoPlistPath and keeps
 * what it read, so every fixture test calls resetForTesting before and after to start empty. A
 * failed read ends the process, so those paths are death tests that match the printed message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "ar/data/Environment.hpp"
#include "ar/data/PropertyList.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist>
<plist version="1.0">
)" + body + "\n</plist>\n";
}

// The expected JSON shows several reading rules. Whitespace inside a string is kept and &amp;
// becomes &. A repeated key keeps its first position but takes the later value (Count ends as 7,
// not -42). "+1" reads as 1, and a date stays as its text. Data split by a line feed reads as one
// value, and an empty <string/> gives "".
TEST(PropertyListTest, reads_every_kind_of_value) {
    auto parsed = PropertyList::read(plist(R"(<dict>
  <key>BASE_URL</key><string> https://api.example.com/v1 &amp; more </string>
  <key>Count</key><integer>-42</integer>
  <key>Ratio</key><real>0.25</real>
  <key>On</key><true/>
  <key>Off</key><false/>
  <key>When</key><date>2024-01-02T03:04:05Z</date>
  <key>Blob</key><data>aGVs
bG8=</data>
  <key>List</key><array><string>a</string><integer>+1</integer><dict/></array>
  <key>Count</key><integer>7</integer>
  <key>Empty</key><string/>
</dict>)"));
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(
        parsed.value.toJSON().dump(),
        R"({"BASE_URL":" https://api.example.com/v1 & more ","Count":7,"Ratio":0.25,"On":true,"Off":false,)"
        R"("When":"2024-01-02T03:04:05Z","Blob":"hello","List":["a",1,{}],"Empty":""})");
}

// Every input must yield an error and a null value, never a partial result. The inputs cover an
// empty text, a binary header, a key with no value, a value with no key, bad integers and reals,
// an unknown element, stray text, markup inside a string, bad data, unclosed or empty documents,
// two top-level values, deep nesting and a DOCTYPE declaring an external entity.
TEST(PropertyListTest, refuses_documents_that_are_not_property_lists) {
    std::string deep;
    // This builds 65 nested arrays, a depth the reader is expected to refuse.
    for (int i = 0; i < 65; ++i) deep += "<array>";
    for (int i = 0; i < 65; ++i) deep += "</array>";
    for (const std::string& bad : std::vector<std::string>{
             "", "bplist00\x01\x02", "<plist><dict><key>a</key></dict></plist>",
             "<plist><dict><string>x</string></dict></plist>",
             "<plist><dict><key>a</key><integer>1.5</integer></dict></plist>",
             "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>",
             "<plist><dict><key>a</key><real>fast</real></dict></plist>",
             "<plist><dict><key>a</key><blob/></dict></plist>",
             "<plist><dict>stray<key>a</key><true/></dict></plist>", "<plist><string>a<b/></string></plist>",
             "<plist><dict><key>a</key><data>!!</data></dict></plist>", "<plist><dict></plist>", "<plist/>",
             "<plist><true/><false/></plist>", "<plist>" + deep + "</plist>",
             "<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><string>&e;</string></plist>"}) {
        auto parsed = PropertyList::read(bad);
        EXPECT_TRUE(parsed.error) << bad;
        EXPECT_TRUE(parsed.value.isNull()) << bad;
    }
    // A path that cannot be opened gives an error instead of a value.
    EXPECT_TRUE(PropertyList::readFile("/nonexistent/Info.plist").error);
}

// The error text is compared exactly, so changing a message in the reader means changing it here.
TEST(PropertyListTest, says_why_a_document_is_refused) {
    const struct {
        std::string document;
        std::string error;
    } cases[] = {
        {"bplist00\xd1\x01\x02", "binary property lists are not supported"},
        {plist("<dict><key>a</key><blob>x</blob></dict>"), "unknown element <blob>"},
        {plist("<dict><key>a</key><string>x</string><plist/></dict>"), "<plist> inside a value"},
        {plist("<dict><key>a</key></dict>"), "<key> \"a\" has no value"},
    };
    for (const auto& c : cases) {
        const auto parsed = PropertyList::read(c.document);
        EXPECT_EQ(parsed.error, c.error) << c.document;
    }
}

class EnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Environment::resetForTesting();
        // The folder name carries the process id, so test processes running side by side do not
        // share a file.
        dir = std::filesystem::temp_directory_path() / ("wyvo-env-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        Environment::resetForTesting();
        std::filesystem::remove_all(dir);
    }
    // Overwrites the same Info.plist on each call and returns its path, so a later write replaces
    // the earlier settings on disk.
    std::string write(const std::string& body) {
        const auto file = dir / "Info.plist";
        std::ofstream(file) << plist(body);
        return file.string();
    }
    std::filesystem::path dir;
};

// Eight threads make the first read at the same time and must all see the same value, leading and
// trailing spaces kept. An empty ONE_SIGNAL_APP_ID counts as set and reads as "".
TEST_F(EnvironmentTest, reads_both_settings_once_and_keeps_them) {
    const std::string path = write(R"(<dict><key>BASE_URL</key><string> https://api.example.com </string>
        <key>ONE_SIGNAL_APP_ID</key><string></string></dict>)");
    Environment::setInfoPlistPath(path);
    std::vector<std::thread> readers;
    std::vector<std::string> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] { seen[i] = Environment::baseURL(); });
    for (auto& t : readers) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, " https://api.example.com ");
    EXPECT_EQ(Environment::oneSignalAppId(), "");

    // The file changes but the answers do not: both values stay as first read until
    // resetForTesting.
    write("<dict><key>BASE_URL</key><string>changed</string></dict>");
    EXPECT_EQ(Environment::baseURL(), " https://api.example.com ");
    EXPECT_EQ(Environment::oneSignalAppId(), "");
}

// A missing ONE_SIGNAL_APP_ID does not stop baseURL from working; the process ends only when the
// missing key itself is read.
TEST_F(EnvironmentTest, a_missing_key_matters_only_when_it_is_read) {
    Environment::setInfoPlistPath(write("<dict><key>BASE_URL</key><string>https://x</string></dict>"));
    EXPECT_EQ(Environment::baseURL(), "https://x");
    // The threadsafe style runs the test binary again for the child, which matters here because
    // the Environment may already hold state and other tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Environment::oneSignalAppId(), "^OneSignalAppId not set in plist for this environment\n$");
}

// An integer under BASE_URL counts as not set, yet ONE_SIGNAL_APP_ID can still be read first.
TEST_F(EnvironmentTest, a_base_url_that_is_not_text_stops_at_its_first_read) {
    Environment::setInfoPlistPath(
        write("<dict><key>BASE_URL</key><integer>8080</integer><key>ONE_SIGNAL_APP_ID</key><string>os-1</"
              "string></dict>"));
    EXPECT_EQ(Environment::oneSignalAppId(), "os-1");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Environment::baseURL(), "^Root URL not set in plist for this environment\n$");
}

// Date and data values are not taken as text, and a BASE_URL inside a nested dictionary is
// ignored, so only top-level keys count.
TEST_F(EnvironmentTest, a_date_or_data_value_is_not_a_text_setting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* value;
    } cases[] = {{"<date>2024-01-01T00:00:00Z</date>"}, {"<data>aHR0cHM6Ly94</data>"}};
    for (const auto& c : cases) {
        // Each case needs a reset, or the settings read for the previous case would be reused.
        Environment::resetForTesting();
        Environment::setInfoPlistPath(write(std::string("<dict><key>BASE_URL</key>") + c.value +
                                            "<key>ONE_SIGNAL_APP_ID</key>" + c.value +
                                            "<key>nested</key><dict><key>BASE_URL</key><string>x</string></dict></dict>"));
        EXPECT_DEATH(Environment::baseURL(), "^Root URL not set in plist for this environment\n$") << c.value;
        EXPECT_DEATH(Environment::oneSignalAppId(), "^OneSignalAppId not set in plist for this environment\n$");
    }
    // A <string> beside them is still read.
    Environment::resetForTesting();
    Environment::setInfoPlistPath(write("<dict><key>stamp</key><date>2024-01-01T00:00:00Z</date>"
                                        "<key>BASE_URL</key><string>https://x</string></dict>"));
    EXPECT_EQ(Environment::baseURL(), "https://x");
}

// The key names and the default path are available without reading any file; only the first read
// of a setting needs the file.
TEST_F(EnvironmentTest, without_an_info_plist_only_the_key_names_can_be_read) {
    EXPECT_STREQ(Environment::PlistKeys::baseURL, "BASE_URL");
    EXPECT_STREQ(Environment::PlistKeys::oneSignalAppId, "ONE_SIGNAL_APP_ID");
    EXPECT_EQ(std::filesystem::path(Environment::infoPlistPath()).filename(), "Info.plist");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Environment::setInfoPlistPath((dir / "missing.plist").string());
    EXPECT_DEATH(Environment::baseURL(), "Plist file not found");
}

TEST_F(EnvironmentTest, an_info_plist_past_its_size_limit_stops_with_a_message_that_says_it_is_too_large) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto file = dir / "Info.plist";
    std::ofstream(file) << plist("<dict><key>BASE_URL</key><string>https://x</string></dict>");
    // Growing the file with resize_file goes one byte past kMaxFileBytes without writing the
    // bytes. The Environment message names the path and the limit, while readFile gives its own
    // shorter error.
    std::filesystem::resize_file(file, PropertyList::kMaxFileBytes + 1);  // a hole: nothing is written
    Environment::setInfoPlistPath(file.string());
    EXPECT_DEATH(Environment::baseURL(),
                 "^Plist file /.*/Info\\.plist is too large: more than 16777216 bytes\n$");
    EXPECT_EQ(PropertyList::readFile(file.string()).error, "the file holds more than 16777216 bytes");
}

// Each malformed file ends the process with the path and the reader's reason after "is malformed:
// ".
TEST_F(EnvironmentTest, a_malformed_info_plist_stops_with_a_message_that_says_so_and_why) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        std::string document;
        std::string why;
    } cases[] = {
        // Each death test starts the program again: two cases, one refused by the reader (whose reasons
        // PropertyListTest covers) and one by the environment itself.
        {plist("<dict><key>BASE_URL</key><string>x</string>"), "not well-formed XML: line 5, column 3"},
        {plist("<array><string>BASE_URL</string></array>"), "its top level is not a dictionary"},
    };
    const auto file = dir / "Info.plist";
    for (const auto& c : cases) {
        Environment::resetForTesting();
        std::ofstream(file) << c.document;
        Environment::setInfoPlistPath(file.string());
        // The child of a death test runs in a folder of its own process id: the path is matched by its name.
        EXPECT_DEATH(Environment::baseURL(), "^Plist file /.*/Info\\.plist is malformed: " + c.why)
            << c.document;
    }
}

}  // namespace
}  // namespace wyvo
