/*
 * Exercises loading AR map records through ARMapData: a database app named QXARSDK is configured
 * once from an options dictionary, then getMap reads the "maps" node, picks the first key in
 * ascending order that equals the id or continues it with a non-digit, reads that record and
 * decodes it, leniently for optional fields and refusing it when the required structure is wrong.
 * The same records are served from an in-memory database, a local file and a loopback HTTP server.
 * Completions arrive later on the queues the fixture drains, and console lines are captured to pin
 * the exact messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ar/common/QXError.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/data/ARMapFirebaseDataSource.hpp"
#include "ar/data/ARMapInHouseDataSource.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/realtime-db/DatabaseError.hpp"
#include "services/realtime-db/MemoryDatabase.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

// One line per map: every field the store fills.
std::string summary(const ARMap& m) {
    std::ostringstream out;
    // Covers every field the store fills, including the shifts, so a test can show they stay 0
    // even when the record holds them.
    out << "full=" << m.fullName << " display=" << m.displayName << " time=" << m.timestamp << " start=("
        << m.metaData.starting2DPoint.x << "," << m.metaData.starting2DPoint.y
        << ") angle=" << m.metaData.originRotationAngle << " shift=(" << m.metaData.posShiftX << ","
        << m.metaData.posShiftY << "," << m.metaData.posShiftZ << ")";
    for (const auto& a : m.anchors) {
        out << " [" << a.id << " (" << a.currentPosition.x << "," << a.currentPosition.y
            << ") n=" << a.originTransform.matrix.size();
        // The last transform entry tells anchors apart, since the helper varies only that one.
        if (!a.originTransform.matrix.empty()) out << " t=" << a.originTransform.matrix.back();
        out << "]";
    }
    return out.str();
}

std::string transform(double last = 1) {
    // An identity list whose final entry is `last`, e.g. transform(2) ends in 2.
    return "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0," + std::to_string(static_cast<int>(last)) + "]";
}

// A complete record whose fullName is `name`.
std::string record(const std::string& name) {
    // Two anchors with final transform entries 1 and 2, plus a posShiftX of 7 that must not load.
    return R"({"fullName":")" + name + R"(","displayName":"Floor 3","timestamp":1700000000.5,
               "metaData":{"starting2DPoint":{"x":120.5,"y":-40},"originRotationAngle":90,"posShiftX":7},
               "anchors":[{"id":"a1","currentPosition":{"x":10,"y":20},"originTransform":)" +
           transform(1) + R"(},
                          {"id":"a2","currentPosition":{"x":30,"y":40},"originTransform":)" +
           transform(2) + R"(}]})";
}

struct Loaded {
    // Counts completions so a test can demand exactly one.
    int calls = 0;
    std::optional<ARMap> map;
    std::optional<ns::Error> error;
};

class ARMapStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        // With the manual clock and a deterministic global queue, work runs only when settle()
        // drains it.
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
        memory = MemoryDatabase::named("store");
    }
    void TearDown() override {
        // Resets every shared registry so neither configuration nor stored data leaks into another
        // test.
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
    }

    static void configure(const std::string& databaseURL) {
        // googleAppID and gcmSenderID are the options whose absence stops the process; the rest
        // are copied when they are text.
        ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"},
                                      {"gcmSenderID", "42"},
                                      {"apiKey", "key"},
                                      {"projectID", "wyvo"},
                                      {"databaseURL", databaseURL},
                                      {"storageBucket", "b"}});
    }

    static void settle() {
        // Work on either queue may post to the other, so draining repeats until a full pass runs
        // nothing.
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }

    // Loads through a fresh ARMapData, as the view model does; the completion must run once, later.
    static Loaded load(const std::string& id) {
        auto out = std::make_shared<Loaded>();
        ARMapData data;
        data.getMap(id, [out](std::optional<ARMap> map, std::optional<ns::Error> error) {
            ++out->calls;
            out->map = std::move(map);
            out->error = std::move(error);
        });
        // The completion must not run synchronously inside getMap.
        EXPECT_EQ(out->calls, 0) << "completed inside the call";
        settle();
        EXPECT_EQ(out->calls, 1);
        return *out;
    }

    static void expectMapUnavailable(const Loaded& loaded) {
        EXPECT_FALSE(loaded.map);
        ASSERT_TRUE(loaded.error);
        // The store reports "nothing to load" as a boxed QXError of kind mapUnavailable.
        EXPECT_EQ(loaded.error->domain, QXError::kDomain);
        EXPECT_EQ(loaded.error->code, static_cast<long long>(QXError::Kind::mapUnavailable));
    }

    std::shared_ptr<MemoryDatabase> memory;
};

TEST_F(ARMapStoreTest,
       loads_the_first_key_in_ascending_order_that_is_the_id_or_continues_it_without_a_digit) {
    configure("memory://store");
    struct Case {
        std::vector<std::string> keys;
        std::string id;
        std::optional<std::string> loaded;
    };
    // Keys match only when the character after the id is not a digit, and are tried in ascending
    // order: "1_2_3_a" sorts before "1_2_3_b", since '_' sorts before 'x', and before "1_2_3x".
    // Matching is case-sensitive, and an empty id matches nothing here because every key begins
    // with the digit '1'.
    const std::vector<Case> table = {
        {{"1_2_30_a", "1_2_3_b"}, "1_2_3", "1_2_3_b"},  // floor 30 is not floor 3
        {{"1_2_3"}, "1_2_3", "1_2_3"},
        {{"1_2_30", "1_2_31x"}, "1_2_3", std::nullopt},
        {{"1_2_3_b", "1_2_3_a", "1_2_3x"}, "1_2_3", "1_2_3_a"},
        {{"1_2_3"}, "1_2", "1_2_3"},
        {{"A_1"}, "a_1", std::nullopt},
        {{"1_2_3"}, "", std::nullopt},
    };
    for (const auto& c : table) {
        // Clears the whole database, so keys from an earlier case cannot match.
        ASSERT_TRUE(memory->setValue("", ns::Value()));
        for (const auto& key : c.keys) ASSERT_TRUE(memory->setJSON("maps/" + key, record(key)));
        SCOPED_TRACE("id " + c.id);
        const Loaded loaded = load(c.id);
        if (c.loaded) {
            ASSERT_TRUE(loaded.map) << c.id;
            EXPECT_EQ(loaded.map->fullName, *c.loaded);
            EXPECT_FALSE(loaded.error);
        } else {
            expectMapUnavailable(loaded);
        }
    }
}

TEST_F(ARMapStoreTest, a_full_record_loads_every_field_and_never_the_position_shifts) {
    configure("memory://store");
    ASSERT_TRUE(memory->setJSON("maps/1_2_3", record("Main floor")));
    const Loaded loaded = load("1_2_3");
    ASSERT_TRUE(loaded.map);
    EXPECT_FALSE(loaded.error);
    EXPECT_EQ(summary(*loaded.map),
              "full=Main floor display=Floor 3 time=1.7e+09 start=(120.5,-40) angle=90 shift=(0,0,0) "
              "[a1 (10,20) n=16 t=1] [a2 (30,40) n=16 t=2]");
    EXPECT_EQ(loaded.map->timestamp, 1700000000.5);
    // Column 3, row 3 is the list's last entry, the 2 that transform(2) put there.
    EXPECT_EQ(loaded.map->anchors[1].originTransform.toSimd().columns[3][3], 2.0f);
}

TEST_F(ARMapStoreTest, records_are_read_leniently_where_optional_and_refused_where_malformed) {
    configure("memory://store");
    const std::string point = R"({"x":1,"y":2})";
    // Holds three numbers, so it loads but logs the line in shortTransform.
    const std::string anchor = R"({"id":"ok","currentPosition":{"x":5,"y":6},"originTransform":[1,2,3]})";
    const std::string shortTransform = R"(AR map anchor "ok": its originTransform holds 3 numbers, not 16)";
    struct Case {
        std::string record;
        std::string outcome;             // the map's summary, or the error's description
        std::vector<std::string> lines;  // the console lines of the load
    };
    const std::string malformed = "The AR map record \"1_2_3\" is malformed: ";
    // The metaData field is logged before the top-level text fields; extra keys and stored shifts
    // are ignored; 1e300 for the angle loads as infinity rather than being refused. Anchors
    // missing a field, holding text anywhere in their position or transform, or with a non-text id
    // are dropped without a line, while a numeric z is allowed. A bad shape for metaData,
    // starting2DPoint, anchors or an anchor entry refuses the whole record.
    const std::vector<Case> table = {
        // Optional fields absent or of another type: the default, and a line naming a field of another type.
        {R"({"metaData":{"starting2DPoint":)" + point + R"(},"anchors":[]})",
         "full= display= time=0 start=(1,2) angle=0 shift=(0,0,0)",
         {}},
        {R"({"fullName":5,"displayName":true,"timestamp":"7","metaData":{"starting2DPoint":)" + point +
             R"(,"originRotationAngle":"twenty","posShiftX":1,"posShiftY":2,"posShiftZ":3},"anchors":[],"extra":{}})",
         "full= display= time=0 start=(1,2) angle=0 shift=(0,0,0)",
         {R"(AR map record: "metaData.originRotationAngle" is not a number; it reads as 0)",
          R"(AR map record: "fullName" is not text; it reads as "")",
          R"(AR map record: "displayName" is not text; it reads as "")",
          R"(AR map record: "timestamp" is not a number; it reads as 0)"}},
        {R"({"timestamp":true,"metaData":{"starting2DPoint":)" + point +
             R"(,"originRotationAngle":1e300},"anchors":[]})",
         "full= display= time=0 start=(1,2) angle=inf shift=(0,0,0)",
         {R"(AR map record: "timestamp" is not a number; it reads as 0)"}},
        // Anchor entries lacking something are dropped; the others load in stored order.
        {R"({"metaData":{"starting2DPoint":)" + point + R"(},"anchors":[)" + anchor +
             R"(,{"id":"no-transform","currentPosition":{"x":1,"y":1}},
                 {"id":"no-y","currentPosition":{"x":1},"originTransform":[1]},
                 {"id":"text-in-position","currentPosition":{"x":1,"y":1,"z":"up"},"originTransform":[1]},
                 {"id":"text-in-transform","currentPosition":{"x":1,"y":1},"originTransform":[1,"2"]},
                 {"id":7,"currentPosition":{"x":1,"y":1},"originTransform":[1]},
                 {"id":"last","currentPosition":{"x":8,"y":9,"z":0},"originTransform":[]}]})",
         "full= display= time=0 start=(1,2) angle=0 shift=(0,0,0) [ok (5,6) n=3 t=3] [last (8,9) n=0]",
         {shortTransform, R"(AR map anchor "last": its originTransform holds 0 numbers, not 16)"}},
        // Refused as a whole: the error names the field.
        {R"({"metaData":{"starting2DPoint":)" + point + R"(},"anchors":[)" + anchor + R"(,"text"]})",
         malformed + R"("anchors[1]" is not a record)",
         {}},
        {R"({"metaData":{"originRotationAngle":3},"anchors":[]})",
         malformed + R"("metaData.starting2DPoint" is missing)",
         {}},
        {R"({"metaData":{"starting2DPoint":{"x":1,"y":2,"label":"a"}},"anchors":[]})",
         malformed + R"("metaData.starting2DPoint" is not a record of numbers with "x" and "y")",
         {}},
        {R"({"metaData":{"starting2DPoint":{"x":1,"y":true}},"anchors":[]})",
         malformed + R"("metaData.starting2DPoint" is not a record of numbers with "x" and "y")",
         {}},
        {R"({"metaData":{"starting2DPoint":)" + point + R"(}})", malformed + R"("anchors" is missing)", {}},
        {R"({"metaData":{"starting2DPoint":)" + point + R"(},"anchors":{"0":)" + anchor + R"(}})",
         malformed + R"("anchors" is not a list)",
         {}},
        {R"({"metaData":{"starting2DPoint":)" + point + R"(},"anchors":"a1,a2"})",
         malformed + R"("anchors" is not a list)",
         {}},
        {R"({"metaData":[],"anchors":[]})", malformed + R"("metaData" is not a record)", {}},
        {R"({"anchors":[]})", malformed + R"("metaData" is missing)", {}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.record);
        // Each case overwrites the same key; the log capture is scoped to this one load.
        ASSERT_TRUE(memory->setJSON("maps/1_2_3", c.record));
        ns::LogCapture log;
        const Loaded loaded = load("1_2_3");
        if (loaded.map) {
            EXPECT_FALSE(loaded.error);
            EXPECT_EQ(summary(*loaded.map), c.outcome);
        } else {
            ASSERT_TRUE(loaded.error);
            // Malformed records are refused with the realtime database's malformedData error, not
            // a QXError.
            EXPECT_EQ(loaded.error->domain, "WyvoRealtimeDatabase");
            EXPECT_EQ(loaded.error->code, static_cast<long long>(DatabaseErrorCode::malformedData));
            EXPECT_EQ(loaded.error->description, c.outcome);
        }
        EXPECT_EQ(log.lines(), c.lines);
    }
}

TEST_F(ARMapStoreTest, an_anchor_whose_transform_is_not_16_numbers_loads_and_is_named_in_one_line) {
    configure("memory://store");
    ASSERT_TRUE(memory->setJSON("maps/1_2_3", R"({"metaData":{"starting2DPoint":{"x":1,"y":2}},"anchors":[
        {"id":"full","currentPosition":{"x":1,"y":1},"originTransform":)" +
                                                  transform() + R"(},
        {"id":"short","currentPosition":{"x":1,"y":1},"originTransform":[1,0,0]},
        {"id":"long","currentPosition":{"x":1,"y":1},"originTransform":[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1, 9]},
        {"id":"empty","currentPosition":{"x":1,"y":1},"originTransform":[]}]})"));
    ns::LogCapture log;
    const Loaded loaded = load("1_2_3");
    ASSERT_TRUE(loaded.map);
    // Wrong-length transforms are kept, each logged once, in stored order.
    EXPECT_EQ(loaded.map->anchors.size(), 4u);  // kept as stored
    // All 17 stored numbers are kept; only the conversion to a matrix ignores those past 16.
    EXPECT_EQ(loaded.map->anchors[2].originTransform.matrix.size(), 17u);
    EXPECT_THAT(log.lines(),
                ElementsAre("AR map anchor \"short\": its originTransform holds 3 numbers, not 16",
                            "AR map anchor \"long\": its originTransform holds 17 numbers, not 16",
                            "AR map anchor \"empty\": its originTransform holds 0 numbers, not 16"));
}

TEST_F(ARMapStoreTest, console_lines_of_a_missing_maps_node_and_of_a_record_that_is_not_a_record) {
    configure("memory://store");
    {
        ns::LogCapture capture;
        expectMapUnavailable(load("1_2_3"));
        // An empty database has no "maps" node, which prints this line and then reports the map
        // unavailable.
        EXPECT_THAT(capture.lines(), ElementsAre("No data found."));
    }
    {
        // A record that is plain text rather than a record.
        ASSERT_TRUE(memory->setValue("maps/1_2_3", ns::Value("just text")));
        ns::LogCapture capture;
        auto out = std::make_shared<Loaded>();
        ARMapData().getMap("1_2_3", [out](std::optional<ARMap> map, std::optional<ns::Error> error) {
            ns::log("completion ran");
            out->map = std::move(map);
            out->error = std::move(error);
        });
        settle();
        expectMapUnavailable(*out);
        // The completion's line comes before the store's own, so the store prints this line after
        // completing.
        EXPECT_THAT(capture.lines(), ElementsAre("completion ran", "No userMapping found"));
    }
    {
        // Clears "maps" so only a key that cannot match remains.
        ASSERT_TRUE(memory->setValue("maps", ns::Value()));
        ASSERT_TRUE(memory->setValue("maps/9_9_9", ns::Value(1)));
        ns::LogCapture capture;
        expectMapUnavailable(load("1_2_3"));  // no key matches: nothing printed
        EXPECT_TRUE(capture.lines().empty());
    }
}

TEST_F(ARMapStoreTest, a_failed_read_of_maps_completes_with_the_error_after_printing_it) {
    const std::string missing = "/nonexistent-wyvo-dir/maps.json";
    // A file URL to a path that does not exist makes the read of "maps" fail.
    configure("file://" + missing);
    ns::LogCapture capture;
    const Loaded loaded = load("1_2_3");
    EXPECT_FALSE(loaded.map);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->domain, "WyvoRealtimeDatabase");
    // The system's text for the failed open is printed before the load completes with the error.
    EXPECT_THAT(capture.lines(),
                ElementsAre("Cannot read the database document " + missing + ": No such file or directory"));
}

TEST_F(ARMapStoreTest, a_second_configuration_is_ignored) {
    configure("memory://store");
    ns::LogCapture capture;
    // Logged and ignored, so the load below still reads the first memory store.
    configure("memory://other");
    EXPECT_THAT(capture.lines(), ElementsAre("Database app QXARSDK already configured; ignoring"));
    ASSERT_TRUE(memory->setJSON("maps/1_2_3", record("first")));
    EXPECT_TRUE(load("1_2_3").map);
}

TEST_F(ARMapStoreTest, configuration_copies_the_options_it_knows) {
    configure("memory://store");
    auto app = DatabaseApp::app("QXARSDK");
    ASSERT_TRUE(app);
    const DatabaseOptions& o = app->options();
    EXPECT_EQ(o.googleAppID, "1:42:app:ab");
    EXPECT_EQ(o.gcmSenderID, "42");
    EXPECT_EQ(o.apiKey, "key");
    EXPECT_EQ(o.projectID, "wyvo");
    EXPECT_EQ(o.databaseURL, "memory://store");
    EXPECT_EQ(o.storageBucket, "b");

    DatabaseApp::resetForTesting();
    // An apiKey that is not text becomes nullopt, and an absent databaseURL stays nullopt.
    ARMapData::configure(ns::Dict{{"googleAppID", "g"}, {"gcmSenderID", "s"}, {"apiKey", 5}});
    EXPECT_EQ(DatabaseApp::app("QXARSDK")->options().apiKey, std::nullopt);
    EXPECT_EQ(DatabaseApp::app("QXARSDK")->options().databaseURL, std::nullopt);
}

TEST_F(ARMapStoreTest, missing_options_and_use_before_configuration_stop_the_process) {
    // The threadsafe style re-runs the test in a fresh process, which matters because the
    // fixture's queues may have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* missing = "Missing required Firebase options: googleAppID and gcmSenderID";
    EXPECT_DEATH(ARMapData::configure(std::nullopt), missing);
    EXPECT_DEATH(ARMapData::configure(ns::Dict{{"googleAppID", "g"}}), missing);
    EXPECT_DEATH(ARMapData::configure(ns::Dict{{"gcmSenderID", "s"}}), missing);
    // A googleAppID that is not text counts as missing.
    EXPECT_DEATH(ARMapData::configure(ns::Dict{{"googleAppID", 1}, {"gcmSenderID", "s"}}), missing);
    // Creating ARMapData before any configuration stops the process.
    EXPECT_DEATH(ARMapData(), "Database app QXARSDK is not configured");
}

TEST_F(ARMapStoreTest, the_same_records_load_alike_from_memory_a_file_and_a_server) {
    // Of the two candidate keys only "1_2_3_b" continues the id without a digit, and "other"
    // matches nothing.
    const std::string document = R"({"maps":{"1_2_30_a":)" + record("thirty") + R"(,"1_2_3_b":)" +
                                 record("three") + R"(,"other":{"x":1}}})";
    const auto json = nlohmann::json::parse(document);

    // Memory.
    ASSERT_TRUE(memory->setJSON("", document));
    configure("memory://store");
    const Loaded fromMemory = load("1_2_3");
    ASSERT_TRUE(fromMemory.map);

    // A local document.
    const auto file =
        std::filesystem::temp_directory_path() / ("wyvo-maps-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << document;
    // Without this reset the next configuration would be ignored.
    DatabaseApp::resetForTesting();
    configure("file://" + file.string());
    const Loaded fromFile = load("1_2_3");
    std::filesystem::remove(file);
    ASSERT_TRUE(fromFile.map);

    // A server answering GET /<path>.json with the node at that path.
    testing::LoopbackHttpServer http;
    std::vector<std::string> targets;
    std::mutex mutex;
    http.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            targets.push_back(req.target);
        }
        // Strips the leading '/' and the trailing ".json", so "/maps/1_2_3_b.json" becomes
        // "maps/1_2_3_b".
        std::string path = req.path.substr(1, req.path.size() - 1 - std::string(".json").size());
        nlohmann::json node = json;
        // Walks the path one segment at a time; a missing key or a non-object yields null, and
        // start passes the end after the last segment, which ends the loop. An empty path returns
        // the whole document.
        for (std::size_t start = 0; !path.empty() && start <= path.size();) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string key = path.substr(start, end - start);
            node = node.is_object() && node.contains(key) ? node[key] : nlohmann::json();
            start = end + 1;
        }
        res.set_content(node.dump(), "application/json");
    });
    http.start();
    DatabaseApp::resetForTesting();
    configure(http.url());
    const Loaded fromServer = load("1_2_3");
    ASSERT_TRUE(fromServer.map);

    EXPECT_EQ(fromMemory.map->fullName, "three");
    EXPECT_EQ(summary(*fromFile.map), summary(*fromMemory.map));
    EXPECT_EQ(summary(*fromServer.map), summary(*fromMemory.map));
    std::lock_guard lock(mutex);
    // Exactly two requests: the "maps" listing, then the chosen record, each with the apiKey as
    // the key parameter.
    EXPECT_THAT(targets, ElementsAre("/maps.json?key=key", "/maps/1_2_3_b.json?key=key"));
}

TEST_F(ARMapStoreTest, a_refused_read_of_the_record_prints_the_error_then_completes_with_it) {
    testing::LoopbackHttpServer http;
    // The listing offers a matching key, so the failure can only come from reading the record.
    http.server().Get("/maps.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"1_2_3":{"anything":1}})", "application/json");
    });
    http.server().Get("/maps/1_2_3.json", [](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content(R"({"error":"Permission denied"})", "application/json");
    });
    http.start();
    configure(http.url());
    ns::LogCapture capture;
    const Loaded loaded = load("1_2_3");
    EXPECT_FALSE(loaded.map);
    ASSERT_TRUE(loaded.error);
    // The description joins the HTTP status with the server's error text.
    EXPECT_EQ(loaded.error->description, "The database answered with HTTP status 401: Permission denied");
    EXPECT_THAT(capture.lines(),
                ElementsAre("The database answered with HTTP status 401: Permission denied"));
}

TEST_F(ARMapStoreTest, a_maps_node_too_large_to_read_ends_the_load_with_an_error_that_says_so) {
    // A list of 100,000 small numbers as "maps": 200 KB of text that would take 4 MB as data.
    std::string numbers = "[1";
    // "[1", then 99,999 times ",1", then "]": 200,001 characters of text.
    for (int i = 1; i < 100000; ++i) numbers += ",1";
    numbers += "]";
    testing::LoopbackHttpServer http;
    http.server().Get("/maps.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(numbers, "application/json");
    });
    http.start();
    configure(http.url());
    ns::LogCapture capture;
    const Loaded loaded = load("1_2_3");
    EXPECT_FALSE(loaded.map);
    ASSERT_TRUE(loaded.error);
    const std::string words =
        "The database reply is too large to read: its data would take more than 1.7 MB of memory, over 9 "
        "times "
        "the 0.2 MB of its text";
    // The same words are the error's localized description and the one console line.
    EXPECT_EQ(loaded.error->localizedDescription(), words);
    EXPECT_THAT(capture.lines(), ElementsAre(words));
}

TEST_F(ARMapStoreTest, the_repository_forwards_and_the_in_house_source_does_nothing) {
    struct Fake final : ARMapDataSource {
        mutable std::vector<std::string> ids;
        // Records each id and completes at once with an empty map.
        void loadMap(const std::string& id, Completion completion) const override {
            ids.push_back(id);
            completion(ARMap{}, std::nullopt);
        }
        bool saveMap(const ARMap&) const override { return false; }
    };
    auto fake = std::make_shared<Fake>();
    ARMapRepository repository(fake);
    bool called = false;
    repository.loadMap("7_8_9",
                       [&](std::optional<ARMap> map, std::optional<ns::Error>) { called = map.has_value(); });
    EXPECT_TRUE(called);
    // The repository hands the id to its source and returns the source's answer for saveMap.
    EXPECT_THAT(fake->ids, ElementsAre("7_8_9"));
    EXPECT_FALSE(repository.saveMap(ARMap{}));

    ARMapInHouseDataSource inHouse;
    called = false;
    inHouse.loadMap("1_2_3", [&](std::optional<ARMap>, std::optional<ns::Error>) { called = true; });
    settle();
    // The in-house source never completes a load, even after every queue is drained.
    EXPECT_FALSE(called);
    EXPECT_TRUE(inHouse.saveMap(ARMap{}));
    configure("memory://store");
    // The database-backed source reports a save as done once the app is configured.
    EXPECT_TRUE(ARMapFirebaseDataSource().saveMap(ARMap{}));
}

}  // namespace
}  // namespace wyvo
