/*
 * Tests feedback and the statistics and calibration derived from it. The fixture gives one account
 * with creator c1, plus helpers that post an approve or an edit for a suggestion. Tests check
 * day-windowed counters and rates, how the confidence multiplier moves, how that multiplier scales
 * a suggestion's confidence, and the error for each malformed feedback body.
 */
#include "harness.h"

#include <gtest/gtest.h>

namespace pb::service::testing {
namespace {

class FeedbackStats : public ::testing::Test {
protected:
    // svc is declared before key, so it is constructed first and can register the account that key
    // holds.
    FeedbackStats() : key(svc.register_account()) { svc.add_creator(key, "c1"); }

    // An approve naming a variant index and the text that was chosen.
    Reply approve(const std::string& suggestion, int idx = 0) const
    {
        return svc.post("/feedback",
                        Json{{"suggestion_id", suggestion}, {"action", "approve"}, {"chosen_variant_idx", idx},
                             {"chosen_text", "the draft"}},
                        key);
    }
    // An edit carries both the chosen text and the edited text.
    Reply edit(const std::string& suggestion) const
    {
        return svc.post(
            "/feedback",
            Json{{"suggestion_id", suggestion}, {"action", "edit"}, {"chosen_text", "mine"}, {"edited_text", "mine"}}, key);
    }
    Json stats() const { return svc.get("/stats/c1", key).body; }
    // The multiplier is read from the creator's profile, not from the stats.
    double multiplier() const { return svc.get("/creators/c1", key).body["confidence_multiplier"].get<double>(); }

    TestService svc;
    std::string key;
};

// Four suggestions across three fans. The first is approved, the second is approved and then
// edited, the third is edited, and "bye" gets no feedback.
TEST_F(FeedbackStats, CountersAndRatesFollowTheFeedback)
{
    const Json empty = stats();
    for (const char* field : {"today", "last_7_days", "total", "fan_count"})
        EXPECT_EQ(empty[field], 0) << field;
    EXPECT_EQ(empty["approve_rate"], 0.0);
    EXPECT_EQ(empty["usable_rate"], 0.0);

    const std::string approved = svc.suggest(key, "c1", "hey", "fan_a");
    const std::string corrected = svc.suggest(key, "c1", "you are cute", "fan_b");
    const std::string written = svc.suggest(key, "c1", "what's up?", "fan_b");
    svc.suggest(key, "c1", "bye", "fan_c");
    ASSERT_EQ(approve(approved).status, 200);
    ASSERT_EQ(approve(corrected).status, 200);  // the reply-now card's paste, then "write mine"
    ASSERT_EQ(edit(corrected).status, 200);
    ASSERT_EQ(edit(written).status, 200);

    Json s = stats();
    // Three of the four suggestions got feedback. Only one ends as an approve, because the later
    // edit of "corrected" takes the place of its approve. That gives an approve rate of 1/4 and a
    // usable rate of 3/4.
    EXPECT_EQ(s["today"], 3);
    EXPECT_EQ(s["last_7_days"], 3);
    EXPECT_EQ(s["total"], 4);
    EXPECT_EQ(s["fan_count"], 3);
    EXPECT_DOUBLE_EQ(s["approve_rate"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(s["usable_rate"].get<double>(), 0.75);

    // Two days on, nothing counts as today but all three still fall within seven days. At eight
    // days none do, while the total stays at 4.
    svc.clock().advance_days(2);
    s = stats();
    EXPECT_EQ(s["today"], 0);
    EXPECT_EQ(s["last_7_days"], 3);
    svc.clock().advance_days(6);
    s = stats();
    EXPECT_EQ(s["last_7_days"], 0);
    EXPECT_EQ(s["total"], 4);
}

// The expected values fit 0.5 + (approvals + 1) / (approvals + edits + 2), rounded to three
// places. For example, 3 approvals and 1 edit give 0.5 + 4/6 = 1.167, and 8 approvals give 0.5 +
// 9/10 = 1.4.
TEST_F(FeedbackStats, CalibrationRisesWithApprovalsAndFallsWithEdits)
{
    struct Case {
        int approvals;
        int edits;
        double multiplier;
    };
    const Case cases[] = {{0, 0, 1.0}, {1, 0, 1.167}, {0, 1, 0.833}, {3, 1, 1.167}, {8, 0, 1.4}};
    for (const Case& c : cases) {
        // A fresh service per case, so feedback from earlier cases does not add up. The fixture's
        // own svc is not used here.
        TestService fresh;
        const std::string k = fresh.register_account();
        fresh.add_creator(k, "c1");
        for (int i = 0; i < c.approvals + c.edits; ++i) {
            const std::string s = fresh.suggest(k, "c1", "hello number " + std::to_string(i));
            // The first c.approvals suggestions are approved and the rest are edited.
            const Json body = i < c.approvals ? Json{{"suggestion_id", s}, {"action", "approve"}, {"chosen_variant_idx", 0}}
                                              : Json{{"suggestion_id", s}, {"action", "edit"}, {"edited_text", "mine"}};
            ASSERT_EQ(fresh.post("/feedback", body, k).status, 200);
        }
        EXPECT_NEAR(fresh.get("/creators/c1", k).body["confidence_multiplier"].get<double>(), c.multiplier, 0.001)
            << c.approvals << " approvals, " << c.edits << " edits";
    }
}

// A suggestion's confidence is scaled by the creator's multiplier. Four edits bring it to 0.5 +
// 1/6, about 0.667, so the same message must score about two thirds of its earlier confidence.
TEST_F(FeedbackStats, ConfidenceIsWeightedByTheMultiplier)
{
    const double before = svc.post("/suggest", Json{{"creator_id", "c1"}, {"fan_message", "hmm ok"}}, key)
                              .body["confidence"]
                              .get<double>();
    for (int i = 0; i < 4; ++i) {
        const Reply r = edit(svc.suggest(key, "c1", "edit me " + std::to_string(i)));
        ASSERT_EQ(r.status, 200);
        // The feedback reply itself already carries the updated multiplier.
        EXPECT_LT(r.body["confidence_multiplier"].get<double>(), 1.0);
    }
    const Reply after = svc.post("/suggest", Json{{"creator_id", "c1"}, {"fan_message", "hmm ok"}}, key);
    // The tolerance allows for the multiplier being rounded to three places.
    EXPECT_NEAR(after.body["confidence"].get<double>(), before * multiplier(), 0.002);
    EXPECT_LT(after.body["confidence"].get<double>(), before);
}

// Each bad body gets its status and exact error, and none is counted. The variant limit reads 3
// because the harness's suggest asks for n = 3. An unknown suggestion or creator answers 404
// instead of 400.
TEST_F(FeedbackStats, BadFeedback)
{
    const std::string s = svc.suggest(key, "c1", "hey");
    struct Case {
        Json body;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {{{"action", "approve"}}, 400, "suggestion_id is required"},
        {{{"suggestion_id", s}}, 400, "action is required"},
        {{{"suggestion_id", s}, {"action", "reject"}}, 400, "action must be approve or edit"},
        {{{"suggestion_id", s}, {"action", "approve"}, {"chosen_variant_idx", 3}}, 400,
         "chosen_variant_idx is beyond the suggestion's 3 variants"},
        {{{"suggestion_id", s}, {"action", "approve"}, {"chosen_variant_idx", -1}}, 400,
         "chosen_variant_idx must be from 0 to 99"},
        {{{"suggestion_id", s}, {"action", "approve"}, {"chosen_variant_idx", "0"}}, 400,
         "chosen_variant_idx must be a whole number"},
        {{{"suggestion_id", s}, {"action", "edit"}, {"chosen_text", "x"}}, 400, "edited_text is required for an edit"},
        {{{"suggestion_id", s}, {"action", "approve"}, {"chosen_text", 5}}, 400, "chosen_text must be text"},
        {{{"suggestion_id", "sg_unknown"}, {"action", "approve"}}, 404, "suggestion not found: sg_unknown"},
    };
    for (const Case& c : cases) {
        const Reply r = svc.post("/feedback", c.body, key);
        EXPECT_EQ(r.status, c.status) << c.body.dump();
        EXPECT_EQ(r.body["error"], c.error) << c.body.dump();
    }
    EXPECT_EQ(stats()["today"], 0);
    EXPECT_EQ(svc.get("/stats/unknown", key).status, 404);
}

}  // namespace
}  // namespace pb::service::testing
