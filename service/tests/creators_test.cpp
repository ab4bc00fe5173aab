/*
 * Exercises the creator routes of the real service over HTTP: the templates list, saving, listing,
 * reading and replacing creator profiles, how ids of any kind are stored, the validation errors on
 * bad saves, and the wall between accounts. Each test starts its own TestService, so no state
 * carries over between tests. Requests are authorised by the API key that register_account
 * returns.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pb::service::testing {
namespace {

// Listing templates needs an account key. Every template must carry all six fields as text, and at
// least one template id must contain "gfe".
TEST(Templates, AtLeastFiveVoicesWithAGirlfriendOne)
{
    TestService svc;
    const Reply r = svc.get("/templates", svc.register_account());
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(r.body.is_array());
    EXPECT_GE(r.body.size(), 5u);
    for (const Json& t : r.body) {
        for (const char* field : {"id", "label", "niche", "voice_traits", "banned_words", "notes"})
            EXPECT_TRUE(t.at(field).is_string()) << t.dump();
    }
    EXPECT_TRUE(std::any_of(r.body.begin(), r.body.end(), [](const Json& t) {
        return t["id"].get<std::string>().find("gfe") != std::string::npos;
    }));
}

// A new account lists no creators. A saved profile is listed once and read back with a default
// multiplier of 1.0. Saving again under the same id replaces the profile rather than adding a
// second one.
TEST(Creators, SaveListGetAndReplace)
{
    TestService svc;
    const std::string key = svc.register_account();
    EXPECT_EQ(svc.get("/creators", key).body, Json::array());

    const Json profile = {{"id", "gfe_sweet_m5d4ruo0"}, {"name", "Sweet girlfriend (GFE)"}, {"niche", "GFE"},
                          {"voice_traits", "lowercase, warm"}, {"banned_words", "wife"}, {"notes", "ask back"}};
    const Reply saved = svc.post("/creators", profile, key);
    ASSERT_EQ(saved.status, 200) << saved.raw;

    const Reply list = svc.get("/creators", key);
    ASSERT_EQ(list.body.size(), 1u);
    EXPECT_EQ(list.body[0]["id"], "gfe_sweet_m5d4ruo0");
    // The list gives the saved name under display_name, while reading the single creator gives it
    // under name.
    EXPECT_EQ(list.body[0]["display_name"], "Sweet girlfriend (GFE)");

    const Reply got = svc.get("/creators/gfe_sweet_m5d4ruo0", key);
    ASSERT_EQ(got.status, 200);
    for (const char* field : {"name", "niche", "voice_traits", "banned_words", "notes"})
        EXPECT_EQ(got.body[field], profile[field]) << field;
    // No feedback has been given yet, so the multiplier is at its starting value. This is the same
    // 1.0 as the zero-approval, zero-edit case in the calibration test.
    EXPECT_EQ(got.body["confidence_multiplier"], 1.0);

    // The voice editor's save: same id, niche left out, auto_seed false.
    const Reply replaced = svc.post(
        "/creators", Json{{"id", "gfe_sweet_m5d4ruo0"}, {"name", "Mia"}, {"voice_traits", "playful"}, {"auto_seed", false}},
        key);
    ASSERT_EQ(replaced.status, 200) << replaced.raw;
    const Reply after = svc.get("/creators/gfe_sweet_m5d4ruo0", key);
    EXPECT_EQ(after.body["name"], "Mia");
    // The replacing save left out niche, and it comes back empty. This shows the save is a whole
    // replacement, not a merge with the old profile.
    EXPECT_EQ(after.body["niche"], "");
    EXPECT_EQ(after.body["voice_traits"], "playful");
    // Still one creator: the second save under the same id overwrote the first.
    EXPECT_EQ(svc.get("/creators", key).body.size(), 1u);
}

// Ids are stored as text. The number 42 is reached as "/creators/42". Ids with spaces or non-ASCII
// letters are reached through percent-encoded paths, and "a/b" through a path with a bare slash.
TEST(Creators, IdsAreKeptAsTextWhateverTheyHold)
{
    TestService svc;
    const std::string key = svc.register_account();
    struct Case {
        Json id;
        std::string path;
    };
    for (const Case& c : {Case{42, "/creators/42"}, Case{"with space", "/creators/with%20space"},
                          Case{"a/b", "/creators/a/b"}, Case{"ünï", "/creators/%C3%BCn%C3%AF"}}) {
        ASSERT_EQ(svc.post("/creators", Json{{"id", c.id}, {"name", "n"}}, key).status, 200) << c.path;
        const Reply r = svc.get(c.path, key);
        EXPECT_EQ(r.status, 200) << c.path;
        // A non-string id is expected back as its JSON text, so 42 becomes "42".
        EXPECT_EQ(r.body["id"], c.id.is_string() ? c.id : Json(c.id.dump())) << c.path;
    }
}

TEST(Creators, BadSaves)
{
    TestService svc;
    const std::string key = svc.register_account();
    struct Case {
        std::string body;
        std::string error;
    };
    // A whitespace-only name counts as missing. A name or id of the wrong JSON type gets a "must
    // be text" error. A newline inside the id is rejected as a control character.
    const Case cases[] = {
        {R"({"id": "x"})", "name is required"},
        {R"({"id": "x", "name": "   "})", "name is required"},
        {R"({"id": "x", "name": 7})", "name must be text"},
        {R"({"id": "", "name": "n"})", "id must not be empty"},
        {R"({"id": true, "name": "n"})", "id must be text"},
        {R"({"id": "x", "name": "n", "voice_traits": ["a"]})", "voice_traits must be text"},
        {R"({"id": "x", "name": "n", "auto_seed": "yes"})", "auto_seed must be true or false"},
        {R"({"id": "a\nb", "name": "n"})", "id must not contain control characters"},
    };
    for (const Case& c : cases) {
        // The raw string overload sends each body exactly as written.
        const Reply r = svc.post("/creators", c.body, key);
        EXPECT_EQ(r.status, 400) << c.body;
        EXPECT_EQ(r.body["error"], c.error) << c.body;
    }
    // None of the rejected saves left a creator behind, and an id never saved answers 404.
    EXPECT_EQ(svc.get("/creators", key).body.size(), 0u);
    EXPECT_EQ(svc.get("/creators/missing", key).status, 404);
}

// Accounts are walls: another key can neither see nor touch anything of this account.
TEST(AccountWall, AnotherAccountGets404Everywhere)
{
    TestService svc;
    const std::string owner = svc.register_account();
    const std::string other = svc.register_account();
    svc.add_creator(owner, "mine");
    const std::string suggestion = svc.suggest(owner, "mine", "hey there", "fan_1");
    // The ten days passed before the scan are what let it return the single drip for fan_1 that
    // the next line requires.
    svc.clock().advance_days(10);
    const Reply scan = svc.post("/winback/mine/scan", Json{{"max", 5}}, owner);
    ASSERT_EQ(scan.body["drips"].size(), 1u) << scan.raw;
    const std::string drip = scan.body["drips"][0]["id"];

    EXPECT_EQ(svc.get("/creators", other).body.size(), 0u);
    struct Case {
        std::string method;
        std::string path;
        Json body;
    };
    // Every route that reads or changes the owner's creator, suggestion or drip. Each one must
    // answer 404 for the other key, the same answer an unknown creator id gets.
    const Case cases[] = {
        {"GET", "/creators/mine", nullptr},
        {"GET", "/stats/mine", nullptr},
        {"GET", "/winback/mine", nullptr},
        {"POST", "/winback/mine/scan", Json::object()},
        {"POST", "/suggest", Json{{"creator_id", "mine"}, {"fan_message", "hi"}}},
        {"POST", "/feedback", Json{{"suggestion_id", suggestion}, {"action", "approve"}}},
        {"POST", "/winback/drips/" + drip + "/dismiss", Json::object()},
        {"POST", "/winback/drips/" + drip + "/sent", Json{{"chosen_text", "x"}}},
    };
    for (const Case& c : cases) {
        const Reply r = c.method == "GET" ? svc.get(c.path, other) : svc.post(c.path, c.body, other);
        EXPECT_EQ(r.status, 404) << c.method << " " << c.path;
    }

    // Saving the same id from the other account makes its own creator, leaving this one alone.
    ASSERT_EQ(svc.post("/creators", Json{{"id", "mine"}, {"name", "theirs"}}, other).status, 200);
    // The owner's creator keeps the "Creator mine" name set by add_creator, and its drip and stats
    // are untouched.
    EXPECT_EQ(svc.get("/creators/mine", owner).body["name"], "Creator mine");
    EXPECT_EQ(svc.get("/creators/mine", other).body["name"], "theirs");
    EXPECT_EQ(svc.get("/winback/mine", owner).body["drips"].size(), 1u);
    // A total of 1 is the one suggestion the owner made before the other account acted.
    EXPECT_EQ(svc.get("/stats/mine", owner).body["total"], 1);
}

}  // namespace
}  // namespace pb::service::testing
