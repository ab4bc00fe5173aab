/*
 * Drives the /suggest endpoint of a TestService through post calls that carry an account key. The
 * tests check the reply shape, that the same input gives the same drafts, and the pay-per-view
 * hint and fan tier that build up for each fan. They also check the 400, 404 and 413 errors for
 * bad input. A fixture registers one account and adds creator gfe_1 before each test, so every
 * request can name that creator. A separate test checks that time_ordered_id orders ids by their
 * millisecond.
 */
#include "harness.h"
#include "keys.h"

#include <gtest/gtest.h>

#include <set>

namespace pb::service::testing {
namespace {

class Suggest : public ::testing::Test {
protected:
    // Members are built in declaration order, so svc exists before register_account is called on
    // it in key's initializer.
    Suggest() : key(svc.register_account())
    {
        svc.add_creator(key, "gfe_1", "lowercase, warm, calls him babe, 8-18 words", "wife, forever");
    }

    // Posts the JSON body with the fixture's key; tests that need malformed or mistyped bodies
    // call the raw-text post directly.
    Reply suggest(const Json& body) const { return svc.post("/suggest", body, key); }

    TestService svc;
    std::string key;
};

TEST_F(Suggest, AnswersWhatThePanelReads)
{
    // The fan id desktop_session has sent nothing before, so its tier comes back new, and hey you
    // asks for nothing paid, so no hint is recommended.
    const Reply r = suggest({{"creator_id", "gfe_1"}, {"fan_id", "desktop_session"}, {"fan_message", "hey you"}, {"n", 3}});
    ASSERT_EQ(r.status, 200) << r.raw;
    const std::string id = r.body["suggestion_id"];
    EXPECT_FALSE(id.empty());
    ASSERT_EQ(r.body["variants"].size(), 3u);
    std::set<std::string> texts;
    for (std::size_t i = 0; i < 3; ++i) {
        // Variant ids are the suggestion id plus a dash and the index, e.g. id-0, id-1, id-2.
        EXPECT_EQ(r.body["variants"][i]["id"], id + "-" + std::to_string(i));
        texts.insert(r.body["variants"][i]["text"].get<std::string>());
    }
    // A set of size 3 means the three drafts all differ.
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_GT(r.body["confidence"].get<double>(), 0.0);
    EXPECT_LE(r.body["confidence"].get<double>(), 1.0);
    EXPECT_EQ(r.body["confidence_label"], "safe");
    EXPECT_EQ(r.body["ppv"]["recommended"], false);
    EXPECT_EQ(r.body["ppv"]["fan_tier"], "new");
}

TEST_F(Suggest, SameMessageAndProfileGiveTheSameDrafts)
{
    // Neither n nor fan_id is given, yet the test reads three variants, so three is the count it
    // expects when n is left out.
    const Json body = {{"creator_id", "gfe_1"}, {"fan_message", "you look amazing today"}};
    const Reply a = suggest(body);
    const Reply b = suggest(body);
    // The ids differ per call while the texts match, so the draft text follows the message and the
    // creator, not the id.
    EXPECT_NE(a.body["suggestion_id"], b.body["suggestion_id"]);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(a.body["variants"][i]["text"], b.body["variants"][i]["text"]);
}

TEST_F(Suggest, PaidContentRequestsCarryAPpvHint)
{
    struct Case {
        std::string message;
        std::string label_start;
    };
    for (const Case& c : {Case{"can you send me some pics?", "photo set"}, Case{"i want a video of you", "private video"},
                          Case{"do you do custom content", "custom request"}}) {
        // Using the message as fan_id makes each case a fresh fan, so warm is the tier after one
        // paid request, while hey you left a fresh fan at new.
        const Reply r = suggest({{"creator_id", "gfe_1"}, {"fan_message", c.message}, {"fan_id", c.message}});
        ASSERT_EQ(r.status, 200);
        const Json& ppv = r.body["ppv"];
        EXPECT_EQ(ppv["recommended"], true) << c.message;
        // rfind with position 0 can only match at the start, so this is a prefix check on the
        // label.
        EXPECT_EQ(ppv["suggested_label"].get<std::string>().rfind(c.label_start, 0), 0u) << ppv.dump();
        EXPECT_FALSE(ppv["reason"].get<std::string>().empty());
        EXPECT_EQ(ppv["fan_tier"], "warm");
    }
}

TEST_F(Suggest, AFanWhoKeepsAskingForPaidContentBecomesAWhale)
{
    // Two earlier paid requests from fan f; their replies are ignored, and only the tier they
    // build up matters.
    for (int i = 0; i < 2; ++i)
        suggest({{"creator_id", "gfe_1"}, {"fan_id", "f"}, {"fan_message", "send pics"}});
    const Reply r = suggest({{"creator_id", "gfe_1"}, {"fan_id", "f"}, {"fan_message", "send more pics"}});
    // The third paid request lifts f to whale, and the label then carries a $35 price.
    EXPECT_EQ(r.body["ppv"]["fan_tier"], "whale");
    EXPECT_NE(r.body["ppv"]["suggested_label"].get<std::string>().find("$35"), std::string::npos);
}

TEST_F(Suggest, BadRequests)
{
    struct Case {
        std::string body;
        int status;
        std::string error;
    };
    // Bodies go in as raw text so mistyped values reach the server unconverted. The expected
    // errors show that presence is checked before type and that a whitespace-only message counts
    // as empty. They also show that n must be an integer JSON number from 1 to 5, and that an
    // unknown creator gets 404 with its id echoed.
    const Case cases[] = {
        {R"({"fan_message": "hi"})", 400, "creator_id is required"},
        {R"({"creator_id": "gfe_1"})", 400, "fan_message is required"},
        {R"({"creator_id": "gfe_1", "fan_message": "   "})", 400, "fan_message is empty"},
        {R"({"creator_id": "gfe_1", "fan_message": 12})", 400, "fan_message must be text"},
        {R"({"creator_id": {"a": 1}, "fan_message": "hi"})", 400, "creator_id must be text"},
        {R"({"creator_id": "gfe_1", "fan_message": "hi", "n": "3"})", 400, "n must be a whole number"},
        {R"({"creator_id": "gfe_1", "fan_message": "hi", "n": 2.5})", 400, "n must be a whole number"},
        {R"({"creator_id": "gfe_1", "fan_message": "hi", "n": 0})", 400, "n must be from 1 to 5"},
        {R"({"creator_id": "gfe_1", "fan_message": "hi", "fan_id": false})", 400, "fan_id must be text"},
        {R"({"creator_id": "nobody", "fan_message": "hi"})", 404, "creator not found: nobody"},
    };
    for (const Case& c : cases) {
        const Reply r = svc.post("/suggest", c.body, key);
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body["error"], c.error) << c.body;
    }
    // n of 2 is accepted and yields exactly two variants, so counts below three are honored.
    const Reply two = suggest({{"creator_id", "gfe_1"}, {"fan_message", "hi"}, {"n", 2}});
    EXPECT_EQ(two.body["variants"].size(), 2u);
}

// Whatever arrives, every endpoint answers 400 with an error text and the service lives on.
TEST_F(Suggest, MalformedBodiesAreRejectedEverywhere)
{
    const char* paths[] = {"/register", "/login", "/creators", "/suggest", "/feedback", "/winback/gfe_1/scan",
                           "/winback/drips/d/sent", "/config"};
    // Covers truncated and invalid JSON, and valid JSON that is not an object (array, string,
    // number, null). It also covers a string holding bytes that are never valid UTF-8.
    const char* bodies[] = {"{", "not json", "[1, 2]", "\"text\"", "42", "{\"a\": }", "{\"a\": \"\xff\xfe\"}", "null"};
    // /config is reached with a token from a service made with an operator password, so it goes to
    // operator_svc, while the other paths use the fixture's account key.
    TestService operator_svc("pw");
    const std::string token = operator_svc.post("/login", Json{{"password", "pw"}}).body["token"];
    for (const char* path : paths) {
        const bool config = std::string(path) == "/config";
        const TestService& target = config ? operator_svc : svc;
        for (const char* body : bodies) {
            const Reply r = target.post(path, std::string(body), config ? token : key);
            EXPECT_EQ(r.status, 400) << path << " " << body;
            EXPECT_FALSE(r.body.value("error", "").empty()) << path << " " << body;
        }
    }
    EXPECT_EQ(svc.get("/health").status, 200);
}

TEST_F(Suggest, UnknownPathsAndOversizedBodiesAnswerJsonErrors)
{
    const Reply missing = svc.get("/nothing/here", key);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body["error"], "not found");
    // 2 << 20 is 2,097,152 bytes of x. The server answers 413 rather than the 400 a non-JSON body
    // would get, so the size check comes first.
    const Reply huge = svc.post("/suggest", std::string(2 << 20, 'x'), key);
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(huge.body["error"], "request body too large");
}

TEST(SuggestionIds, SortByTimeAndStayDistinctWithinAMillisecond)
{
    using namespace std::chrono;
    const system_clock::time_point t(milliseconds(1'765'000'000'000));
    const std::string first = time_ordered_id("sg_", t);
    const std::string same_ms = time_ordered_id("sg_", t + microseconds(300));
    const std::string next_ms = time_ordered_id("sg_", t + milliseconds(1));
    const std::string next_year = time_ordered_id("sg_", t + hours(24 * 365));
    // A time-ordered id has the same length as a random id with the same prefix.
    EXPECT_EQ(first.size(), random_id("sg_").size());
    EXPECT_NE(first, same_ms);
    // 300 microseconds later is still the same millisecond: the first 15 characters match, and the
    // ids differ only in what follows.
    EXPECT_EQ(first.substr(0, 15), same_ms.substr(0, 15));
    // No order is promised within one millisecond, so the larger of the two is compared with the
    // next millisecond's id.
    EXPECT_LT(std::max(first, same_ms), next_ms);
    EXPECT_LT(next_ms, next_year);
}

}  // namespace
}  // namespace pb::service::testing
