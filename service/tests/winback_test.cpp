/*
 * Tests the win-back scan for creator c1. Fans whose last message came a set number of days before
 * a fixed start time get a pending drip with three opener variants, sorted into buckets by how
 * long they have been silent. The fixture sets the service clock back to send each fan's message,
 * then returns it to start, so every scan runs at the same instant. Tests cover the 7 to 90 day
 * window, the max and cooldown_days scan options, closing drips by sent or dismiss, a fan writing
 * again, percent-encoded creator ids and rejected scan bodies.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <set>

namespace pb::service::testing {
namespace {

// Start instant in seconds; days are subtracted from it as multiples of 86400.
constexpr std::int64_t start = 1'800'000'000;

class Winback : public ::testing::Test {
protected:
    Winback() : key(svc.register_account()) { svc.add_creator(key, "c1", "lowercase, calls him babe", "stranger"); }

    // A fan whose last message was the given number of days before the start time.
    void fan_silent_for(const std::string& fan, std::int64_t days)
    {
        // suggest records the fan's last message at the clock's current time, so the clock goes
        // back first and is restored after; otherwise later scans would run at the earlier time.
        svc.clock().set(start - days * 86400);
        svc.suggest(key, "c1", "hi it's " + fan, fan);
        svc.clock().set(start);
    }
    Reply scan(const Json& body = Json::object()) const { return svc.post("/winback/c1/scan", body, key); }
    // Drips still pending for c1, as the GET listing returns them.
    Json pending() const { return svc.get("/winback/c1", key).body["drips"]; }
    std::set<std::string> fans_of(const Json& drips) const
    {
        std::set<std::string> out;
        for (const Json& d : drips)
            out.insert(d["fan_id"].get<std::string>());
        return out;
    }

    TestService svc;
    std::string key;
};

TEST_F(Winback, OnlyFansSilentSevenToNinetyDaysGetADrip)
{
    struct Case {
        std::string fan;
        std::int64_t days;
        std::string bucket;  // empty: no drip
    };
    // Edges on both sides: 0, 6 and 91 days get nothing. 7, 90 and the values between land in the
    // 7d, 14d, 30d and 60d buckets, so 5 of the 8 fans qualify.
    const Case cases[] = {{"d0", 0, ""},      {"d6", 6, ""},       {"d7", 7, "7d"},   {"d13", 13, "7d"},
                          {"d14", 14, "14d"}, {"d45", 45, "30d"},  {"d90", 90, "60d"}, {"d91", 91, ""}};
    for (const Case& c : cases)
        fan_silent_for(c.fan, c.days);
    // max 50 is well above the 8 fans, so no qualifying fan is held back.
    const Reply r = scan(Json{{"max", 50}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["created"], 5);
    for (const Case& c : cases) {
        const Json* drip = nullptr;
        for (const Json& d : r.body["drips"])
            drip = d["fan_id"] == c.fan ? &d : drip;
        if (c.bucket.empty()) {
            EXPECT_EQ(drip, nullptr) << c.fan;
            continue;
        }
        ASSERT_NE(drip, nullptr) << c.fan;
        EXPECT_EQ((*drip)["bucket"], c.bucket) << c.fan;
        EXPECT_EQ((*drip)["dormancy_days"], c.days) << c.fan;
        EXPECT_EQ((*drip)["language"], "en");
        EXPECT_EQ((*drip)["spend_tier"], "new");
        const Json& variants = (*drip)["variants"];
        ASSERT_EQ(variants.size(), 3u);
        std::set<std::string> distinct;
        for (const Json& v : variants) {
            const std::string text = v;
            // The creator was added with stranger as its third argument, and no opener may contain
            // it.
            EXPECT_EQ(text.find("stranger"), std::string::npos) << text;
            EXPECT_NE(text.find('?'), std::string::npos) << text;
            distinct.insert(text);
        }
        EXPECT_EQ(distinct.size(), 3u);
    }
    EXPECT_EQ(pending().size(), 5u);
}

TEST_F(Winback, MaxLimitsEachScanAndPendingDripsAreNotRepeated)
{
    for (const char* fan : {"a", "b", "c"})
        fan_silent_for(fan, 10);
    // With three qualifying fans, max 2 creates two drips. The second scan creates only the third
    // even with cooldown 0. The third scan finds every fan already pending, so a pending drip is
    // never duplicated.
    EXPECT_EQ(scan(Json{{"max", 2}}).body["created"], 2);
    EXPECT_EQ(scan(Json{{"max", 2}, {"cooldown_days", 0}}).body["created"], 1);
    EXPECT_EQ(scan(Json{{"cooldown_days", 0}}).body["created"], 0);
    EXPECT_EQ(fans_of(pending()), (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(Winback, CooldownCountsFromTheLastDrip)
{
    fan_silent_for("f", 10);
    // at(0) fails the test if the scan made no drip.
    const Json drip = scan().body["drips"].at(0);
    ASSERT_EQ(svc.post("/winback/drips/" + drip["id"].get<std::string>() + "/dismiss", std::string(), key).status, 200);
    EXPECT_EQ(pending().size(), 0u);

    struct Step {
        std::int64_t advance_days;
        std::int64_t cooldown_days;
        int created;
    };
    // Dismissed on day 0; the fan stays inside the 90-day window throughout.
    const Step steps[] = {{0, 7, 0}, {6, 7, 0}, {1, 14, 0}, {1, 7, 1}};
    for (const Step& s : steps) {
        svc.clock().advance_days(s.advance_days);
        EXPECT_EQ(scan(Json{{"cooldown_days", s.cooldown_days}}).body["created"], s.created)
            << "after " << s.advance_days << " more days, cooldown " << s.cooldown_days;
    }
}

TEST_F(Winback, SentAndDismissCloseTheDrip)
{
    fan_silent_for("a", 20);
    fan_silent_for("b", 20);
    const Json drips = scan().body["drips"];
    ASSERT_EQ(drips.size(), 2u);
    const std::string first = drips[0]["id"];
    const std::string second = drips[1]["id"];
    // The chosen text is one of the drip's own variants.
    const std::string opener = drips[0]["variants"][1];

    const Reply sent = svc.post("/winback/drips/" + first + "/sent", Json{{"chosen_text", opener}}, key);
    EXPECT_EQ(sent.status, 200) << sent.raw;
    EXPECT_EQ(sent.body["status"], "sent");
    const Reply dismissed = svc.post("/winback/drips/" + second + "/dismiss", std::string(), key);
    EXPECT_EQ(dismissed.body["status"], "dismissed");
    EXPECT_EQ(pending().size(), 0u);

    // An unknown drip id is answered with 404.
    EXPECT_EQ(svc.post("/winback/drips/dr_unknown/dismiss", std::string(), key).status, 404);
    // A chosen_text that is not text is rejected with 400.
    EXPECT_EQ(svc.post("/winback/drips/" + first + "/sent", Json{{"chosen_text", 3}}, key).status, 400);
}

TEST_F(Winback, AFanWhoWritesAgainLosesTheirPendingDrip)
{
    fan_silent_for("back", 30);
    ASSERT_EQ(scan().body["created"], 1);
    // A new message from the fan through suggest clears their pending drip.
    svc.suggest(key, "c1", "i'm back", "back");
    EXPECT_EQ(pending().size(), 0u);
}

TEST_F(Winback, CreatorIdsArePercentDecodedInThePath)
{
    // The id holds a space and a slash; in the path they arrive as %20 and %2F and must decode
    // back to this id.
    ASSERT_EQ(svc.post("/creators", Json{{"id", "my id/2"}, {"name", "n"}}, key).status, 200);
    // 8 days of silence is inside the window, so exactly one drip is expected.
    svc.clock().set(start - 8 * 86400);
    svc.suggest(key, "my id/2", "hello", "f");
    svc.clock().set(start);
    EXPECT_EQ(svc.post("/winback/my%20id%2F2/scan", Json::object(), key).body["created"], 1);
    EXPECT_EQ(svc.get("/winback/my%20id%2F2", key).body["drips"].size(), 1u);
}

TEST_F(Winback, BadScans)
{
    struct Case {
        std::string path;
        std::string body;
        int status;
    };
    // max must be a number above 0 and cooldown_days a number not below 0; an unknown creator gets
    // 404.
    const Case cases[] = {
        {"/winback/c1/scan", R"({"max": 0})", 400},
        {"/winback/c1/scan", R"({"max": "5"})", 400},
        {"/winback/c1/scan", R"({"cooldown_days": -1})", 400},
        {"/winback/c1/scan", R"({"cooldown_days": true})", 400},
        {"/winback/none/scan", R"({})", 404},
    };
    for (const Case& c : cases) {
        const Reply r = svc.post(c.path, c.body, key);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body;
        EXPECT_FALSE(r.body.value("error", "").empty());
    }
    EXPECT_EQ(svc.get("/winback/none", key).status, 404);
    // No fan has written to c1, so a valid scan creates nothing.
    EXPECT_EQ(scan(Json{{"max", 5}, {"cooldown_days", 7}}).body["created"], 0);
}

}  // namespace
}  // namespace pb::service::testing
