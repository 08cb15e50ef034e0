/*
 * Tests the realtime database client end to end: JSON parsing into a normal form, snapshots and
 * how their children are walked, path rules, app configuration, and reads from the in-memory,
 * local-file and REST back ends. Each read goes through the fixture's read helper, which checks
 * that the answer is never given inside readOnce and arrives exactly once after the background
 * queue and main run loop are drained. rootAt configures a fresh app for each call, so one test
 * can open several back ends. RestDatabaseTest adds a loopback HTTP server that records every
 * request target, and RestFailureTest runs one read per scripted failing reply.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/Database.hpp"
#include "services/realtime-db/DatabaseError.hpp"
#include "services/realtime-db/DatabaseJSON.hpp"
#include "services/realtime-db/FileDatabaseBackend.hpp"
#include "services/realtime-db/MemoryDatabase.hpp"
#include "services/realtime-db/RestDatabaseBackend.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace wyvo {
namespace {

// Compact JSON text of a value, so whole trees can be compared as one string in an assertion.
std::string dump(const ns::Value& v) {
    return v.toJSON().dump();
}

// Every child of a snapshot, in the order the walk gives them.
std::vector<DataSnapshot> all(const DataSnapshot& snapshot) {
    // Copies the children range into a vector so tests can index children by position as well as
    // iterate them.
    const auto children = snapshot.children();
    return {children.begin(), children.end()};
}

// Percent-encodes spaces only and copies every other byte as it is, so "/tmp/a b" becomes
// "/tmp/a%20b"; enough for the temporary directory name used below, which has spaces and no other
// special characters.
std::string replaceSpaces(const std::string& path) {
    std::string out;
    for (char c : path) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

class DatabaseTest : public ::testing::Test {
  protected:
    // The run loop, global queue, app registry and in-memory databases are process-wide, and tests
    // reuse names such as "m", so each is reset before and after every test.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        // A manual clock means time on the main loop does not pass on its own while a test runs.
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
    }
    void TearDown() override {
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
    }

    // Runs background reads and the main queue until both are empty.
    static void settle() {
        // Loops until a round in which neither the background queue nor the main loop did any
        // work, since work done by one may queue more work on the other.
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }

    // What a single readOnce delivered: how many times each handler ran, and the last snapshot or
    // error.
    struct Outcome {
        int values = 0;
        int cancels = 0;
        std::optional<DataSnapshot> snapshot;
        std::optional<ns::Error> error;
    };

    static Outcome read(const DatabaseReference& ref) {
        // Held by a shared pointer so the handlers, which may be stored past this call, share one
        // Outcome that stays alive until they run.
        auto out = std::make_shared<Outcome>();
        ref.readOnce(
            [out](const DataSnapshot& s) {
                ++out->values;
                out->snapshot = s;
            },
            [out](const ns::Error& e) {
                ++out->cancels;
                out->error = e;
            });
        // The handlers must not run during readOnce itself, only once settle() drains the queues.
        EXPECT_EQ(out->values + out->cancels, 0) << "answered inside the call";
        settle();
        EXPECT_EQ(out->values + out->cancels, 1);
        return *out;
    }

    // Configures a new app whose database is at url and returns that database's root reference;
    // apiKey and maxReplyBytes are passed through as the options for the REST and file back ends.
    static DatabaseReference rootAt(const std::string& url, std::optional<std::string> apiKey = std::nullopt,
                                    std::size_t maxReplyBytes = DatabaseOptions::kDefaultMaxReplyBytes) {
        // Each call needs a new app name, because configure refuses a name that is already taken
        // (see the test of configuring once): calls give "app1", "app2" and so on.
        static int counter = 0;
        const std::string name = "app" + std::to_string(++counter);
        DatabaseOptions options("1:123:app:abc", "123");
        options.databaseURL = url;
        options.apiKey = std::move(apiKey);
        // The one-second read time-out keeps the test of a silent server short.
        options.readTimeoutSeconds = 1;
        options.maxReplyBytes = maxReplyBytes;
        EXPECT_TRUE(DatabaseApp::configure(name, options));
        return Database::database(DatabaseApp::app(name))->reference();
    }
};

// Nulls are dropped from objects and arrays, keys are sorted by bytes, the last of repeated keys
// wins, an integer past the 64-bit range turns into a double, and 64 levels of nesting parse while
// 65 do not.
TEST_F(DatabaseTest, json_is_read_into_the_databases_normal_form) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"b":1,"a":{"d":null,"c":[1,null,2.5]}})", R"({"a":{"c":[1,2.5]},"b":1})"},
        {R"({"a":1,"a":2})", R"({"a":2})"},
        {R"({"b":0,"B":0,"a":0,"é":0,"10":0,"2":0})", R"({"10":0,"2":0,"B":0,"a":0,"b":0,"é":0})"},
        {"null", "null"},
        {R"("text")", R"("text")"},
        {"[true,18446744073709551615]", "[true,1.8446744073709552e+19]"},
        {std::string(64, '[') + std::string(64, ']'), std::string(63, '[') + "[]" + std::string(63, ']')},
    };
    for (const auto& [input, expected] : cases) {
        auto parsed = DatabaseJSON::parse(input);
        EXPECT_FALSE(parsed.error) << input << ": " << parsed.error.value_or("");
        EXPECT_EQ(dump(parsed.value), expected) << input;
    }
    // Each malformed input, including one nested 65 levels deep, must give an error and a null
    // value rather than a partial tree.
    for (const std::string& bad :
         std::vector<std::string>{"", "{\"a\":}", "[1,2", "{} x", "{\"a\":\"\xff\"}", "nul",
                                  std::string(65, '[') + std::string(65, ']')}) {
        auto parsed = DatabaseJSON::parse(bad);
        EXPECT_TRUE(parsed.error) << bad;
        EXPECT_TRUE(parsed.value.isNull()) << bad;
    }
}

// Snapshots and their children must point at the nodes of the parsed tree itself, so the tests
// compare addresses, not values.
TEST_F(DatabaseTest, children_are_views_into_the_data_of_the_read_not_copies) {
    auto parsed = DatabaseJSON::parse(R"({"maps":{"k1":{"anchors":[1,2,3]},"k2":{"x":"y"}},"n":[{"a":1}]})");
    const DataSnapshot root("", std::move(parsed.value));
    const ns::Value& maps = *root.value().asDict()->find("maps");
    const auto children = all(root);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(root.children().size(), 2u);
    // Comparing addresses shows that the child refers to the parsed node rather than holding a
    // copy of it.
    EXPECT_EQ(&children[0].value(), &maps);  // the very node, not an equal copy
    const auto records = all(children[0]);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(&records[0].value(), maps.asDict()->find("k1"));
    EXPECT_EQ(&all(all(records[0])[0])[2].value(),
              &(*maps.asDict()->find("k1")->asDict()->find("anchors")->asArray())[2]);
    EXPECT_EQ(&all(children[1])[0].value(), &(*root.value().asDict()->find("n")->asArray())[0]);
    // A child outlives the snapshot it came from, and so does a walk begun on it.
    std::optional<DataSnapshot> kept;
    std::optional<DataSnapshot::Children::iterator> walk;
    {
        // The snapshot dies at the end of this block, so the kept child and the iterator must keep
        // the parsed data alive by themselves.
        const DataSnapshot temporary("", DatabaseJSON::parse(R"({"a":{"b":[5]},"c":[6]})").value);
        kept = all(temporary)[0];
        walk = temporary.children().begin();
    }
    EXPECT_EQ(all(all(*kept)[0])[0].value().intValue(), 5);
    EXPECT_EQ((**walk).key(), "a");
    // Advancing the iterator after its snapshot is gone must still reach "c" and its element 6.
    EXPECT_EQ(all(*++*walk)[0].value().intValue(), 6);
    // A look-up by key finds the very node.
    EXPECT_EQ(&root.childSnapshot("maps").value(), &maps);
    EXPECT_EQ(&root.childSnapshot("n").childSnapshot("0").value(),
              &(*root.value().asDict()->find("n")->asArray())[0]);
}

// List indices are sorted as text too, so for eleven elements "10" comes third, between "1" and
// "2"; position 2 therefore holds the value 10.
TEST_F(DatabaseTest, children_come_in_ascending_byte_order_of_their_keys) {
    auto parsed = DatabaseJSON::parse(R"({"m":{"b":1,"a_2":2,"a":3,"A":4},"list":[0,1,2,3,4,5,6,7,8,9,10]})");
    DataSnapshot root("", parsed.value);
    std::vector<std::string> keys;
    for (const auto& child : root.children()) {
        keys.push_back(child.key());
        if (child.key() == "m") {
            std::vector<std::string> inner;
            for (const auto& c : child.children()) inner.push_back(c.key());
            EXPECT_EQ(inner, (std::vector<std::string>{"A", "a", "a_2", "b"}));
        } else {
            std::vector<std::string> inner;
            for (const auto& c : child.children()) inner.push_back(c.key());
            EXPECT_EQ(inner,
                      (std::vector<std::string>{"0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}));
            EXPECT_EQ(all(child)[2].value().intValue(), 10);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"list", "m"}));
    // A scalar has no children, and a snapshot of a null value does not exist.
    EXPECT_TRUE(DataSnapshot("x", ns::Value(5)).children().empty());
    EXPECT_FALSE(DataSnapshot("x", ns::Value()).exists());
}

// Each list index is sorted as a string, and null elements are skipped without shifting the
// indices of the others, so a child's key always equals its value.
TEST_F(DatabaseTest, a_walk_and_a_look_up_agree_with_the_sorted_keys_of_any_node) {
    // Lists of every length up to 130 (one, two and three digits), some elements null, and a dictionary made
    // in code in no particular order: the walk gives what sorting the keys as text gives.
    for (std::size_t n = 0; n <= 130; ++n) {
        ns::Array list;
        for (std::size_t i = 0; i < n; ++i)
            list.push_back(i % 7 == 3 ? ns::Value() : ns::Value(static_cast<int>(i)));
        const DataSnapshot node("list", ns::Value(list));
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < n; ++i) {
            if (!list[i].isNull()) expected.push_back(std::to_string(i));
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> walked, byIterator;
        for (const auto& child : node.children()) {
            walked.push_back(child.key());
            EXPECT_EQ(child.value().intValue(), std::stoi(child.key()));
        }
        const auto children = node.children();
        // Walks with an explicit iterator to check that it.key() agrees with the keys of the
        // snapshots that a range-for gives.
        for (auto it = children.begin(); it != children.end(); ++it) byIterator.emplace_back(it.key());
        EXPECT_EQ(walked, expected) << n;
        EXPECT_EQ(byIterator, expected) << n;
        EXPECT_EQ(children.size(), expected.size());
    }
    ns::Dict unordered;
    // The empty string is a valid key and sorts first; "é" starts with a byte above 0x7F, so it
    // sorts after all the ASCII keys.
    for (const char* key : {"b", "a_2", "", "A", "10", "a", "2", "é"}) unordered.set(key, ns::Value(key));
    unordered.set("gone", ns::Value());
    const DataSnapshot dict("d", ns::Value(unordered));
    std::vector<std::string> keys;
    for (const auto& child : dict.children()) keys.push_back(child.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"", "10", "2", "A", "a", "a_2", "b", "é"}));

    // Look-ups: members by key, elements by a decimal index; anything else finds nothing.
    const DataSnapshot list("l", DatabaseJSON::parse("[10,11,12]").value);
    EXPECT_EQ(list.childSnapshot("2").value().intValue(), 12);
    EXPECT_EQ(dict.childSnapshot("a_2").value().stringValue(), "a_2");
    // List look-ups accept only a canonical decimal index within range: a leading zero, a sign, a
    // trailing space, an empty key and an index too large for 64 bits all find nothing, and the
    // key is kept exactly as asked.
    for (const char* missing : {"3", "02", "-1", "+1", "1 ", "", "18446744073709551617"}) {
        const DataSnapshot none = list.childSnapshot(missing);
        EXPECT_FALSE(none.exists()) << missing;
        EXPECT_EQ(none.key(), missing);
        EXPECT_TRUE(none.children().empty());
    }
    EXPECT_FALSE(dict.childSnapshot("gone").exists());
    EXPECT_FALSE(dict.childSnapshot("c").exists());
    EXPECT_FALSE(DataSnapshot("x", ns::Value(5)).childSnapshot("0").exists());
}

// A second configure under the same name is refused and the first options remain; database()
// returns one shared instance per app, and returns null for a null app.
TEST_F(DatabaseTest, an_app_is_configured_once_and_keeps_its_first_options) {
    DatabaseOptions first("app-1", "sender-1");
    first.projectID = "p1";
    DatabaseOptions second("app-2", "sender-2");
    EXPECT_TRUE(DatabaseApp::configure("QX", first));
    EXPECT_FALSE(DatabaseApp::configure("QX", second));
    auto app = DatabaseApp::app("QX");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->options().googleAppID, "app-1");
    EXPECT_EQ(app->options().projectID, "p1");
    EXPECT_EQ(DatabaseApp::app("other"), nullptr);
    EXPECT_EQ(Database::database(nullptr), nullptr);

    auto db = Database::database(app);
    EXPECT_EQ(db, Database::database(app));
    // An app with no database address gets the in-memory database named after the app, which is
    // why data stored in MemoryDatabase "QX" can be read through it.
    EXPECT_EQ(db->url(), "memory://QX");  // no address: the app's own in-memory database
    MemoryDatabase::named("QX")->setJSON("maps/k", R"({"v":1})");
    auto out = read(db->reference("maps/k/v"));
    ASSERT_TRUE(out.snapshot);
    EXPECT_EQ(out.snapshot->key(), "v");
    EXPECT_EQ(out.snapshot->value().intValue(), 1);
}

// setValue creates the missing levels of a path, refuses a key that breaks the key rules, and
// deletes when given null.
TEST_F(DatabaseTest, memory_reads_answer_once_on_the_main_queue_with_what_is_stored) {
    auto db = MemoryDatabase::named("m");
    ASSERT_TRUE(db->setJSON("maps", R"({"k1":{"a":[1,2]},"k2":"x"})"));
    ASSERT_TRUE(db->setValue("maps/k3/deep", ns::Value("y")));
    EXPECT_FALSE(db->setValue("bad.key", ns::Value(1)));
    auto root = rootAt("memory://m");

    auto maps = read(root.child("maps"));
    ASSERT_TRUE(maps.snapshot && maps.snapshot->exists());
    EXPECT_EQ(dump(maps.snapshot->value()), R"({"k1":{"a":[1,2]},"k2":"x","k3":{"deep":"y"}})");
    EXPECT_EQ(read(root.child("maps/k1/a/1")).snapshot->value().intValue(), 2);
    EXPECT_FALSE(read(root.child("maps/nothing")).snapshot->exists());
    // A path that goes below a scalar reads as a node that does not exist, not as an error.
    EXPECT_FALSE(read(root.child("maps/k2/below-a-string")).snapshot->exists());
    EXPECT_EQ(read(root).snapshot->key(), "");

    ASSERT_TRUE(db->setValue("maps/k2", ns::Value()));  // null removes
    // Deleting "deep" leaves "k3" with no children, and k3 is gone from the next read as well.
    ASSERT_TRUE(db->setValue("maps/k3/deep", ns::Value()));
    EXPECT_EQ(dump(read(root.child("maps")).snapshot->value()), R"({"k1":{"a":[1,2]}})");
}

TEST_F(DatabaseTest, paths_that_break_the_key_rules_fail_the_read) {
    // Empty segments from leading, trailing or doubled slashes are dropped, so an empty path is
    // the root.
    EXPECT_EQ(DatabaseReference::splitPath("/maps//k/"), (std::vector<std::string>{"maps", "k"}));
    EXPECT_EQ(DatabaseReference::splitPath(""), (std::vector<std::string>{}));
    auto root = rootAt("memory://m");
    EXPECT_EQ(root.child("/maps//k/").path(), "maps/k");
    std::string deep;
    for (int i = 0; i < 65; ++i) deep += "k/";
    // Each path here must fail: a key containing '.', '$', '[', ']', '#' or a control character, a
    // 769-character key, and a path 65 keys deep.
    for (const std::string& path : std::vector<std::string>{
             "maps/a.b", "a$", "x/[y]", "x#", std::string("ctl\x01"), std::string(769, 'k'), deep}) {
        auto out = read(root.child(path));
        ASSERT_TRUE(out.error) << path;
        EXPECT_EQ(out.error->domain, DatabaseError::kDomain);
        EXPECT_EQ(out.error->code, static_cast<long long>(DatabaseErrorCode::invalidPath)) << path;
        EXPECT_NE(out.error->description.find("Invalid database path"), std::string::npos);
    }
    // Without a cancel handler a failed read calls nothing.
    bool called = false;
    root.child("a.b").readOnce([&](const DataSnapshot&) { called = true; });
    settle();
    EXPECT_FALSE(called);
}

// Each address is refused with unsupportedURL: an unknown scheme, memory with no name, no scheme
// at all, a file URL with a host other than localhost, one with a query, and one with an invalid
// percent escape.
TEST_F(DatabaseTest, addresses_without_a_back_end_fail_every_read) {
    for (const std::string url : {"ftp://example.com/db", "memory://", "no address", "file://server/doc.json",
                                  "file:///doc.json?x=1", "file:///bad%zz"}) {
        auto out = read(rootAt(url).child("maps"));
        ASSERT_TRUE(out.error) << url;
        EXPECT_EQ(out.error->code, static_cast<long long>(DatabaseErrorCode::unsupportedURL)) << url;
    }
}

// The file back end opens and parses the document again on every read, so a change written between
// two reads is seen at once.
TEST_F(DatabaseTest, a_local_document_is_read_afresh_at_every_read) {
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo db test " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "doc.json";
    std::ofstream(file) << R"({"maps":{"k":{"n":1}}})";
    // The temporary directory has spaces in its name, so they are percent-encoded; "localhost" is
    // accepted as the host of a file URL.
    const std::string encoded = "file://localhost" + replaceSpaces(dir.string()) + "/doc.json";
    auto root = rootAt(encoded);
    EXPECT_EQ(read(root.child("maps/k/n")).snapshot->value().intValue(), 1);
    std::ofstream(file) << R"({"maps":{"k":{"n":2}}})";
    EXPECT_EQ(read(root.child("maps/k/n")).snapshot->value().intValue(), 2);

    std::ofstream(file) << R"({"maps":)";
    auto malformed = read(root.child("maps"));
    ASSERT_TRUE(malformed.error);
    EXPECT_EQ(malformed.error->code, static_cast<long long>(DatabaseErrorCode::malformedData));

    // With the file gone the read fails with documentUnreadable, and its localized description
    // carries the system's error text.
    std::filesystem::remove_all(dir);
    auto missing = read(root.child("maps"));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, static_cast<long long>(DatabaseErrorCode::documentUnreadable));
    EXPECT_NE(missing.error->localizedDescription().find("No such file or directory"), std::string::npos);
}

// Parsing with a path must give the same value as parsing the whole document and then taking
// valueAtPath, for every mix of document and path below.
TEST_F(DatabaseTest, a_node_read_alone_is_what_the_whole_document_holds_at_its_path) {
    // Repeated keys (the last that is not null counts), nulls in lists (dropped before indices count),
    // scalars and missing keys on the way, nesting at the limit beside the path.
    const std::string documents[] = {
        R"({"maps":{"k":{"n":1},"j":[1,null,{"x":2}]},"other":[0,0,0]})",
        R"({"maps":{"k":1},"maps":{"k":2},"maps":null})",
        R"({"maps":{"k":1},"maps":7})",
        R"({"maps":[null,{"k":"a"},null,{"k":"b"}],"z":{"maps":{"k":3}}})",
        R"({"maps":{"k":{"k":{"k":null}}},"k":1})",
        R"([{"a":1},null,[2,[3]],"x"])",
        R"({"a":)" + std::string(62, '[') + std::string(62, ']') + R"(,"maps":{"k":5}})",
        R"("only text")",
        "null",
    };
    // The paths go through objects, list indices, scalars and missing keys, as well as a node
    // nested right up to the depth limit.
    const std::vector<std::vector<std::string>> paths = {
        {},
        {"maps"},
        {"maps", "k"},
        {"maps", "k", "n"},
        {"maps", "j", "1", "x"},
        {"maps", "1", "k"},
        {"maps", "0"},
        {"maps", "2"},
        {"z", "maps", "k"},
        {"0", "a"},
        {"1", "1", "0"},
        {"2"},
        {"missing"},
        {"maps", "k", "k", "k"},
        {"a"},
    };
    // Parses each document in full once, then compares every path-only parse with valueAtPath on
    // that full tree.
    for (const std::string& text : documents) {
        const auto whole = DatabaseJSON::parse(text);
        ASSERT_FALSE(whole.error) << text;
        for (const auto& path : paths) {
            std::string shown;
            for (const auto& key : path) shown += "/" + key;
            SCOPED_TRACE(text + " at " + shown);
            // The path form of parse builds only the node at the path, but it still reads the
            // whole text.
            const auto node = DatabaseJSON::parse(text, path);
            EXPECT_FALSE(node.error) << *node.error;
            EXPECT_EQ(dump(node.value), dump(valueAtPath(whole.value, path)));
        }
    }
    // The rest of the text is still checked: its syntax and depth.
    for (const std::string& bad :
         {std::string(R"({"maps":{"k":1},"other":[1,)"),
          R"({"maps":{"k":1},"other":)" + std::string(65, '[') + std::string(65, ']') + "}"}) {
        // A syntax error or nesting too deep outside the requested node still fails the parse.
        EXPECT_TRUE(DatabaseJSON::parse(bad, {"maps", "k"}).error) << bad;
    }
}

// The dense list is about 600 KB of text, 300,000 zeros; only the read of the whole document has
// to build it as data.
TEST_F(DatabaseTest, a_read_of_a_local_document_builds_only_the_node_it_reads) {
    // Beside a small node, a list whose data would take 20 times its text: the whole document is too
    // large to read as data, the node is not.
    std::string text = R"({"maps":{"1_2_3":{"name":"Floor"}},"dense":[0)";
    for (int i = 1; i < 300000; ++i) text += ",0";
    text += "]}";
    const auto file = std::filesystem::temp_directory_path() / ("wyvo-db-node-" + std::to_string(::getpid()));
    std::ofstream(file) << text;
    // No size limit is passed here, so the default reply limit applies to the file back end.
    auto root = rootAt("file://" + file.string());
    auto node = read(root.child("maps/1_2_3/name"));
    ASSERT_TRUE(node.snapshot) << node.error->localizedDescription();
    EXPECT_EQ(*node.snapshot->value().asString(), "Floor");
    auto keys = read(root.child("maps"));
    ASSERT_TRUE(keys.snapshot);
    EXPECT_EQ(keys.snapshot->children().size(), 1u);
    // Read whole, it is refused for its size.
    auto whole = read(root);
    std::filesystem::remove(file);
    ASSERT_TRUE(whole.error);
    EXPECT_EQ(whole.error->code, static_cast<long long>(DatabaseErrorCode::tooLarge));
}

// Adds a loopback HTTP server; the handler runs on the server's thread, so seen is guarded by the
// mutex.
class RestDatabaseTest : public DatabaseTest {
  protected:
    testing::LoopbackHttpServer http;
    std::mutex mutex;
    std::vector<std::string> seen;  // request target of every request

    // Answers every GET with the same status and JSON body, records its target, and starts the
    // server only once the handler is set.
    void serve(int status, std::string body) {
        http.server().Get(".*", [this, status, body](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                // The target is stored before decoding, so the tests can check how the client
                // percent-encodes paths and keys.
                seen.push_back(req.target);  // as sent, still percent-encoded
            }
            res.status = status;
            res.set_content(body, "application/json");
        });
        http.start();
    }
};

// The reference path is appended to the database URL followed by ".json", and the API key is sent
// as the key query parameter; both are percent-encoded.
TEST_F(RestDatabaseTest, a_read_is_a_get_of_the_path_with_json_appended) {
    serve(200, R"({"z":1,"a":{"x":null,"y":[true]}})");
    auto root = rootAt(http.url("/db/"), std::string("se cret"));
    auto out = read(root.child("maps/key one"));
    ASSERT_TRUE(out.snapshot);
    EXPECT_EQ(out.snapshot->key(), "key one");
    EXPECT_EQ(dump(out.snapshot->value()), R"({"a":{"y":[true]},"z":1})");
    read(root);
    std::lock_guard lock(mutex);
    // The root read asks for "/db/.json": an empty path leaves only the suffix after the base
    // path.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"/db/maps/key%20one.json?key=se%20cret", "/db/.json?key=se%20cret"}));
}

// A body of JSON null is a successful read of a node that does not exist, not an error.
TEST_F(RestDatabaseTest, a_null_reply_is_a_node_that_does_not_exist) {
    serve(200, "null");
    auto out = read(rootAt(http.url()).child("maps"));
    ASSERT_TRUE(out.snapshot);
    EXPECT_FALSE(out.snapshot->exists());
}

// One scripted reply and the error code and description it must produce.
struct RestFailure {
    int status;
    std::string body;
    DatabaseErrorCode code;
    std::string description;
    // Lets gtest print a failing case as its status and body instead of as raw bytes.
    friend void PrintTo(const RestFailure& f, std::ostream* os) { *os << f.status << " " << f.body; }
};

class RestFailureTest : public RestDatabaseTest, public ::testing::WithParamInterface<RestFailure> {};

TEST_P(RestFailureTest, ends_the_read_with_an_error) {
    serve(GetParam().status, GetParam().body);
    auto out = read(rootAt(http.url()).child("maps"));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, static_cast<long long>(GetParam().code));
    EXPECT_EQ(out.error->description, GetParam().description);
}

// Only the JSON body with an "error" member adds text to the HTTP status message; an empty or HTML
// body does not. Malformed positions count from 1 and point just past the end: the 8-byte body
// `{"maps":` fails at byte 9 and an empty body at byte 1.
INSTANTIATE_TEST_SUITE_P(
    Replies, RestFailureTest,
    ::testing::Values(RestFailure{404, "", DatabaseErrorCode::httpStatus,
                                  "The database answered with HTTP status 404"},
                      RestFailure{500, "<html>oops</html>", DatabaseErrorCode::httpStatus,
                                  "The database answered with HTTP status 500"},
                      RestFailure{401, R"({"error":"Permission denied"})", DatabaseErrorCode::httpStatus,
                                  "The database answered with HTTP status 401: Permission denied"},
                      RestFailure{200, R"({"maps":)", DatabaseErrorCode::malformedData,
                                  "The database sent data that is not valid: malformed JSON at byte 9"},
                      RestFailure{200, "", DatabaseErrorCode::malformedData,
                                  "The database sent data that is not valid: malformed JSON at byte 1"}));

// The body is a little over 5000 bytes, so a 4096-byte limit refuses it while 8192 lets it
// through.
TEST_F(RestDatabaseTest, a_reply_past_the_size_limit_ends_the_read_with_a_too_large_error) {
    serve(200, "{\"maps\":\"" + std::string(5000, 'x') + "\"}");
    auto out = read(rootAt(http.url(), std::nullopt, 4096).child("maps"));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, static_cast<long long>(DatabaseErrorCode::tooLarge));
    EXPECT_EQ(out.error->description, "The database reply is too large: more than 4096 bytes");
    auto fits = read(rootAt(http.url(), std::nullopt, 8192).child("maps"));
    EXPECT_TRUE(fits.snapshot);
}

TEST_F(RestDatabaseTest, a_reply_whose_data_would_take_more_than_nine_times_its_size_is_refused_in_words) {
    // 100,000 small numbers: 200 KB of text, 4 MB as data.
    std::string numbers = "[0";
    for (int i = 1; i < 100000; ++i) numbers += ",0";
    numbers += "]";
    // The same reason is expected word for word from both the REST back end and the file back end.
    const std::string why =
        "its data would take more than 1.7 MB of memory, over 9 times the 0.2 MB of its text";
    serve(200, numbers);
    auto out = read(rootAt(http.url()).child("maps"));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, static_cast<long long>(DatabaseErrorCode::tooLarge));
    EXPECT_EQ(out.error->description, "The database reply is too large to read: " + why);
    // A small text is allowed 1 MB of data whatever its size.
    std::string fewer = "[0";
    for (int i = 1; i < 30000; ++i) fewer += ",0";
    const auto small = DatabaseJSON::parse(fewer + "]");
    EXPECT_TRUE(small.tooLarge);
    EXPECT_EQ(small.error,
              "its data would take more than 1.0 MB of memory, over 9 times the 0.1 MB of its text");
    // A 20,001-byte prefix holds about 10,000 zeros, which stays under the 1 MB floor and parses.
    EXPECT_FALSE(DatabaseJSON::parse(fewer.substr(0, 20000) + "]").error);

    const auto file =
        std::filesystem::temp_directory_path() / ("wyvo-db-dense-" + std::to_string(::getpid()));
    std::ofstream(file) << numbers;
    auto fromFile = read(rootAt("file://" + file.string()));
    ASSERT_TRUE(fromFile.error);
    EXPECT_EQ(fromFile.error->code, static_cast<long long>(DatabaseErrorCode::tooLarge));
    EXPECT_EQ(fromFile.error->description,
              "The database document " + file.string() + " is too large to read: " + why);
    // As much text as data of fewer values: read.
    std::ofstream(file) << "[\"" << std::string(200000, 'x') << "\",{\"k\":\"" << std::string(1000, 'y')
                        << "\"}]";
    // One long string costs about as much as data as it does as text, so this 201 KB document
    // stays within the nine-times limit.
    auto sparse = read(rootAt("file://" + file.string()));
    std::filesystem::remove(file);
    ASSERT_TRUE(sparse.snapshot);
    EXPECT_EQ(sparse.snapshot->value().asArray()->at(0).asString()->size(), 200000u);
}

// When the transport marks a reply tooLarge, decodeResponse must return tooLarge with its own
// wording and not treat the body as malformed JSON.
TEST_F(DatabaseTest, a_transfer_or_parse_that_runs_out_of_memory_says_so) {
    // What the transport reports when the body could not be held, and what the database makes of it.
    ns::HttpResponse response;
    response.failure = ns::HttpFailure::tooLarge;
    response.error = "Reply too large for the memory available";
    const auto result = RestDatabaseBackend::decodeResponse(response, 1000);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, static_cast<long long>(DatabaseErrorCode::tooLarge));
    EXPECT_EQ(result.error->description, "The database reply is too large for the memory available");
    EXPECT_EQ(result.error->description.find("malformed"), std::string::npos);
}

// The file back end applies maxReplyBytes to a local document: about 5 KB is refused at 4096 bytes
// and read with the default limit.
TEST_F(DatabaseTest, a_local_document_past_the_size_limit_is_refused) {
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo-db-large-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "doc.json") << "{\"maps\":\"" << std::string(5000, 'x') << "\"}";
    auto out = read(rootAt("file://" + (dir / "doc.json").string(), std::nullopt, 4096).child("maps"));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, static_cast<long long>(DatabaseErrorCode::tooLarge));
    EXPECT_NE(out.error->description.find("is too large: more than 4096 bytes"), std::string::npos);
    EXPECT_TRUE(read(rootAt("file://" + (dir / "doc.json").string()).child("maps")).snapshot);

    // A FIFO is not read: its writer could keep the read waiting for as long as it lives. Here it keeps
    // the FIFO open (for reading and writing, which does not wait) with the document in the pipe.
    const std::string fifo = (dir / "fifo.json").string();
    // The FIFO lives inside dir, so the remove_all at the end deletes it along with the document.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fd = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string document = "{\"maps\":\"" + std::string(5000, 'x') + "\"}";
    ASSERT_EQ(::write(fd, document.data(), document.size()), static_cast<ssize_t>(document.size()));
    // Calls readDocument directly with the FIFO's path; it must refuse a file that is not regular
    // and report its kind.
    const DatabaseReadResult fromFifo = FileDatabaseBackend::readDocument(fifo, 4096);
    ::close(fd);
    ASSERT_TRUE(fromFifo.error);
    EXPECT_EQ(fromFifo.error->code, static_cast<long long>(DatabaseErrorCode::documentUnreadable));
    EXPECT_EQ(fromFifo.error->description,
              "Cannot read the database document " + fifo + ": not a regular file (a FIFO)");
    std::filesystem::remove_all(dir);
}

// A listener that accepts nothing and a port with no listener both end in unreachable, with the
// back end's reason after a fixed prefix.
TEST_F(DatabaseTest, a_server_that_never_answers_or_cannot_be_reached_ends_the_read_with_an_error) {
    // Built with no reply it starts no thread: connections wait in the listen backlog and nothing
    // is ever sent, so only the read time-out ends the read.
    testing::RawSocketServer silent(std::nullopt);
    for (const std::string& url :
         {silent.url(), "http://127.0.0.1:" + std::to_string(testing::closedLoopbackPort())}) {
        auto out = read(rootAt(url).child("maps"));  // bounded by the app's 1 s read time-out
        ASSERT_TRUE(out.error) << url;
        EXPECT_EQ(out.error->code, static_cast<long long>(DatabaseErrorCode::unreachable)) << url;
        // rfind from position 0 returns 0 only when the description starts with the prefix.
        EXPECT_EQ(out.error->description.rfind("The database could not be reached: ", 0), 0u)
            << out.error->description;
    }
}

}  // namespace
}  // namespace wyvo
