// Several service instances on one database, as an agency runs them behind a load
// balancer: what one writes, the others see; concurrent writes through all of them are
// neither lost nor counted twice.
#include "harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace pb::service::testing {
namespace {

// Runs body(thread index) on that many threads at once.
void together(int threads, const std::function<void(int)>& body)
{
    // All threads are started before any is joined, so the bodies run at the same time.
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back(body, i);
    for (std::thread& t : running)
        t.join();
}

// db is declared first, so it is built before both services and outlives them. Both instances
// share it and the same operator password.
class Instances : public ::testing::Test {
protected:
    Instances() : a("operator pw", &db), b("operator pw", &db) {}

    // Even indexes go to a and odd ones to b, which spreads threads over both instances.
    const TestService& instance(int i) const { return i % 2 == 0 ? a : b; }

    TestDatabase db;
    TestService a;
    TestService b;
};

// A key registered through a authenticates on b. One edit made through a gives b a multiplier of
// 0.5 + 1/3 = 0.833. Provider settings saved through b are read back through a, with the API key
// masked to its last four characters.
TEST_F(Instances, WhatOneWritesTheOtherServes)
{
    const std::string key = a.register_account();
    EXPECT_EQ(b.get("/health", key).body["auth"], true);
    a.add_creator(key, "c1", "lowercase");
    ASSERT_EQ(b.get("/creators", key).body.size(), 1u);

    const std::string suggestion = b.suggest(key, "c1", "hey you");
    EXPECT_EQ(a.post("/feedback", Json{{"suggestion_id", suggestion}, {"action", "edit"}, {"edited_text", "my own"}}, key)
                  .status,
              200);
    EXPECT_EQ(b.get("/creators/c1", key).body["confidence_multiplier"], 0.833);
    EXPECT_EQ(b.get("/stats/c1", key).body["total"], 1);

    // The operator's provider settings, changed through one, are what the other drafts with.
    const std::string token = a.post("/login", Json{{"password", "operator pw"}}).body["token"];
    ASSERT_EQ(b.post("/config", Json{{"base_url", "http://127.0.0.1:1/v1"}, {"model", "m"}, {"api_key", "sk-shared-key-1234"}},
                     token)
                  .status,
              200);
    const Json seen = a.get("/config", token).body["provider"];
    EXPECT_EQ(seen["base_url"], "http://127.0.0.1:1/v1");
    EXPECT_EQ(seen["api_key"], "…1234");
}

// Of 24 suggestions, those with i divisible by 3 (eight) are edited and sixteen approved. So every
// instance must report 0.5 + 17/26, rounded to 1.154, with all 24 counted.
TEST_F(Instances, ConcurrentFeedbackMovesTheCalibrationByEveryAnswer)
{
    const std::string key = a.register_account();
    a.add_creator(key, "c1");
    constexpr int count = 24;
    std::vector<std::string> suggestions;
    for (int i = 0; i < count; ++i)
        suggestions.push_back(instance(i).suggest(key, "c1", "message " + std::to_string(i), "fan" + std::to_string(i)));

    // Every third is edited, the rest approved; eight threads over both instances.
    together(8, [&](int t) {
        // Thread t takes suggestions t, t+8 and t+16, always posting through the same instance.
        for (int i = t; i < count; i += 8) {
            const Json body = i % 3 == 0 ? Json{{"suggestion_id", suggestions[i]}, {"action", "edit"}, {"edited_text", "mine"}}
                                         : Json{{"suggestion_id", suggestions[i]}, {"action", "approve"}};
            EXPECT_EQ(instance(t).post("/feedback", body, key).status, 200);
        }
    });

    const double approved = count - count / 3;
    // The same formula as the calibration test, with rounding to three places to match the
    // reported value.
    const double expected = std::round((0.5 + (approved + 1.0) / (count + 2.0)) * 1000.0) / 1000.0;
    for (const TestService* svc : {&a, &b}) {
        EXPECT_EQ(svc->get("/creators/c1", key).body["confidence_multiplier"], expected);
        const Json stats = svc->get("/stats/c1", key).body;
        EXPECT_EQ(stats["total"], count);
        EXPECT_EQ(stats["today"], count);
    }
}

// Six fans each get a suggestion. Both clocks are moved, since each instance has its own
// FakeClock. Eight scans at once across both instances must make six drips in total, one per fan,
// with no duplicates.
TEST_F(Instances, ConcurrentScansGiveEachDormantFanOneDrip)
{
    const std::string key = a.register_account();
    a.add_creator(key, "c1");
    for (int i = 0; i < 6; ++i)
        a.suggest(key, "c1", "hi", "fan" + std::to_string(i));
    a.clock().advance_days(10);
    b.clock().advance_days(10);

    std::mutex mutex;
    std::vector<std::string> made;
    together(8, [&](int t) {
        const Reply r = instance(t).post("/winback/c1/scan", Json{{"max", 6}}, key);
        EXPECT_EQ(r.status, 200) << r.raw;
        std::lock_guard lock(mutex);
        for (const Json& d : r.body["drips"])
            made.push_back(d["fan_id"]);
    });

    EXPECT_EQ(made.size(), 6u);
    const Json pending = b.get("/winback/c1", key).body["drips"];
    std::set<std::string> fans;
    for (const Json& d : pending)
        fans.insert(d["fan_id"].get<std::string>());
    EXPECT_EQ(pending.size(), 6u);
    EXPECT_EQ(fans.size(), 6u);
}

// Four first logins at once through both instances. Every token must see a creator made with one
// of them, showing they all landed in one operator account.
TEST_F(Instances, FirstLoginsAtOnceShareOneOperatorAccount)
{
    std::mutex mutex;
    std::vector<std::string> tokens;
    together(4, [&](int t) {
        const Reply r = instance(t).post("/login", Json{{"password", "operator pw"}});
        EXPECT_EQ(r.status, 200) << r.raw;
        std::lock_guard lock(mutex);
        tokens.push_back(r.body.value("token", ""));
    });
    // tokens holds logins in the order they finished, so any token may be first.
    a.add_creator(tokens[0], "shared");
    for (const std::string& token : tokens)
        EXPECT_EQ(b.get("/creators/shared", token).status, 200);
}

// Operators changing different provider fields at once, through both instances: each
// change stays, as none rewrites a field it was not sent (a read-modify-write of the whole
// settings would put back another thread's field as it was read).
TEST_F(Instances, ConcurrentConfigChangesOfDifferentFieldsAreAllKept)
{
    // Each of four threads owns one provider field and changes it 25 times, each time reading it
    // back through the other instance.
    const std::string token = a.post("/login", Json{{"password", "operator pw"}}).body["token"];
    struct Field {
        const char* name;
        std::function<Json(int)> sent;
        std::function<Json(int)> seen;
    };
    const Field fields[] = {
        {"base_url", [](int i) { return Json("http://127.0.0.1:1/v" + std::to_string(i)); }, nullptr},
        {"model", [](int i) { return Json("model-" + std::to_string(i)); }, nullptr},
        {"timeout_ms", [](int i) { return Json(1000 + i); }, nullptr},
        {"api_key", [](int i) { return Json("sk-provider-key-" + std::to_string(1000 + i)); },
         [](int i) { return Json("…" + std::to_string(1000 + i)); }},
    };
    constexpr int rounds = 25;
    together(4, [&](int t) {
        const Field& f = fields[t];
        // The API key is read back masked; for example, "sk-provider-key-1000" is seen as "…1000".
        const auto seen = f.seen ? f.seen : f.sent;
        for (int i = 0; i < rounds; ++i) {
            ASSERT_EQ(instance(t).post("/config", Json{{f.name, f.sent(i)}}, token).status, 200);
            // Only this thread writes this field: whichever instance answers, it is as sent.
            ASSERT_EQ(instance(t + 1).get("/config", token).body["provider"][f.name], seen(i)) << f.name << " " << i;
        }
    });
    const Json provider = b.get("/config", token).body["provider"];
    for (const Field& f : fields)
        EXPECT_EQ(provider[f.name], (f.seen ? f.seen : f.sent)(rounds - 1)) << f.name;
}

TEST_F(Instances, AnInstanceWithAnotherSealingKeyDoesNotStart)
{
    const std::string token = a.post("/login", Json{{"password", "operator pw"}}).body["token"];
    // Stores a provider API key through a, under the database's sealing key.
    a.post("/config", Json{{"base_url", "http://127.0.0.1:1/v1"}, {"model", "m"}, {"api_key", "sk-sealed"}}, token);
    TempDir dir;
    ServiceOptions options;
    options.data_dir = dir.path();
    options.database_url = db.url();
    options.sealing_key = std::string(32, 'k');
    options.log = [](std::string_view) {};
    // A service given a different 32-byte key on the same database must throw from its
    // constructor.
    EXPECT_THROW(Service(std::move(options)), std::runtime_error);
}

}  // namespace
}  // namespace pb::service::testing
