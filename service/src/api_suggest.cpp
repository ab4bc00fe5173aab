/*
 * Handles drafting replies, recording feedback on them, and per-creator statistics. In suggest,
 * the store supplies the creator, fan and past replies together with the provider settings in a
 * single call. The fan is then updated with the current message, the Drafter produces the
 * variants, and confidence is scaled by the creator's multiplier. The suggestion is recorded with
 * one id per variant. Feedback must name a suggestion recorded for the same account; its creator
 * comes from that record, and the store returns the updated multiplier.
 */
#include "api.h"
#include "text.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace pb::service {
namespace {

// Rounds to three decimals, for example 0.12345 becomes 0.123.
double rounded(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

// The thresholds are inclusive lower bounds: 0.6 is "moderate" and 0.599 is "risky".
std::string_view confidence_label(double confidence)
{
    if (confidence >= 0.8)
        return "safe";
    if (confidence >= 0.6)
        return "moderate";
    if (confidence >= 0.4)
        return "risky";
    return "critical";
}

// The label and reason are sent only for a recommended offer, so a reason set on a withheld hint
// does not reach the client.
Json ppv_json(const PpvHint& hint)
{
    Json out = {{"recommended", hint.recommended}, {"fan_tier", hint.fan_tier}};
    if (hint.recommended) {
        out["suggested_label"] = hint.suggested_label;
        out["reason"] = hint.reason;
    }
    return out;
}

// The fan as they stand with this message counted.
Fan fan_with_message(const std::optional<Fan>& stored, const std::string& fan_id, bool asks_for_paid_content)
{
    // A fan with no stored record starts with zero counts, so this message makes their count 1. A
    // paid request is counted before drafting, so a fan with 2 earlier requests who asks for pics
    // is drafted as tier "whale".
    Fan fan = stored.value_or(Fan{fan_id, "", 0, 0, 0});
    fan.message_count += 1;
    fan.ppv_requests += asks_for_paid_content ? 1 : 0;
    return fan;
}

Json suggest(const httplib::Request& req, ApiContext& a)
{
    const KeyOwner owner = require_key(req, a.store);
    const Json body = parse_object(req);
    const std::optional<std::string> creator_id = optional_id(body, "creator_id");
    if (!creator_id)
        bad_request("creator_id is required");
    // A missing or empty fan_id falls back to "desktop_session", so all anonymous messages in an
    // account are tracked as a single fan.
    std::string fan_id = optional_id(body, "fan_id").value_or("");
    if (fan_id.empty())
        fan_id = "desktop_session";
    const std::optional<std::string> fan_name = optional_text(body, "fan_name", 200);
    const std::string fan_message = trim(required_text(body, "fan_message"));
    if (fan_message.empty())
        bad_request("fan_message is empty");
    // Between 1 and 5 variants are produced; 3 when the field is absent.
    const int n = static_cast<int>(optional_integer(body, "n", 1, 5).value_or(3));
    // The suggestion is recorded below; announcing it lets one commit take it with others'.
    auto recording = a.store.expect_write();
    ProviderSettings provider;
    // The callback captures the provider settings read within the same store call, and its return
    // value is passed back to drafting_inputs.
    DraftingInputs in = a.store.drafting_inputs(owner.account_id, *creator_id, fan_id, [&](const auto& settings) {
        provider = a.provider.from_stored(settings);
        return provider.configured() ? 3 : 0;
    });
    if (!in.creator)
        not_found("creator not found: " + *creator_id);
    // A model takes seconds to answer; others' commits must not wait for this one meanwhile.
    if (provider.configured())
        recording.reset();
    const Creator& creator = *in.creator;

    // The message is classified here only to count a paid request. The drafter's own intent is
    // what the reply reports.
    const bool paid = classify(fan_message) == Intent::paid_content;
    const Fan fan = fan_with_message(in.fan, fan_id, paid);
    const DraftResult result = a.drafter.draft(
        {creator, fan_message, n, fan, std::move(in.own_replies), std::move(in.picked_replies)}, provider);
    // The product is clamped before rounding. A base of 0.72 with multiplier 1.5 gives 1.08,
    // clamped to 0.99, which labels as "safe"; a base of 0.3 with multiplier 1.0 stays 0.3, which
    // is "critical".
    const double confidence =
        rounded(std::clamp(result.draft.base_confidence * creator.confidence_multiplier, 0.01, 0.99));

    // The id uses std::chrono's system clock directly rather than api.clock, so a test clock does
    // not change it.
    const std::string suggestion_id = time_ordered_id("sg_", std::chrono::system_clock::now());
    Json variants = Json::array();
    // result.sources is indexed alongside the variants and must hold one entry per variant.
    // Variant ids are the suggestion id plus "-0", "-1" and so on.
    for (std::size_t i = 0; i < result.draft.variants.size(); ++i)
        variants.push_back({{"id", suggestion_id + "-" + std::to_string(i)},
                            {"text", result.draft.variants[i]},
                            {"source", source_name(result.sources[i])}});

    // error_handler_t::replace makes dump swap invalid UTF-8 for U+FFFD instead of throwing, so
    // odd bytes in a fan message cannot stop the record from being written.
    NewSuggestion record{suggestion_id,
                         creator.id,
                         fan_id,
                         fan_name,
                         fan_message,
                         variants.dump(-1, ' ', false, Json::error_handler_t::replace),
                         static_cast<int>(variants.size()),
                         paid};
    // The record is written only after drafting succeeds; an exception earlier leaves nothing
    // stored.
    a.store.record_suggestion(owner.account_id, record, a.clock.now());
    return {
        {"suggestion_id", suggestion_id},
        {"variants", std::move(variants)},
        {"confidence", confidence},
        {"confidence_label", confidence_label(confidence)},
        {"ppv", ppv_json(result.draft.ppv)},
        {"intent", intent_name(result.draft.intent)},
        // Older clients read one source for the whole answer; each variant says its own.
        {"source", result.any_from_model() ? "provider" : "offline"},
        {"fan_id", fan_id},
    };
}

Json feedback(const httplib::Request& req, ApiContext& a)
{
    const KeyOwner owner = require_key(req, a.store);
    const Json body = parse_object(req);
    NewFeedback f;
    f.suggestion_id = required_text(body, "suggestion_id", 200);
    f.action = required_text(body, "action", 20);
    // Only "approve" and "edit" are accepted, and an edit needs non-blank edited_text.
    if (f.action != "approve" && f.action != "edit")
        bad_request("action must be approve or edit");
    f.chosen_variant_idx = optional_integer(body, "chosen_variant_idx", 0, 99);
    f.chosen_text = optional_text(body, "chosen_text");
    f.edited_text = optional_text(body, "edited_text");
    if (f.action == "edit" && trim(f.edited_text.value_or("")).empty())
        bad_request("edited_text is required for an edit");
    const std::optional<SuggestionRef> suggestion = a.store.find_suggestion(owner.account_id, f.suggestion_id);
    if (!suggestion)
        not_found("suggestion not found: " + f.suggestion_id);
    // The index already passed the 0 to 99 range check; it is also checked against the stored
    // variant count. With 3 variants, index 3 is rejected.
    if (f.chosen_variant_idx && *f.chosen_variant_idx >= suggestion->variant_count)
        bad_request("chosen_variant_idx is beyond the suggestion's " + std::to_string(suggestion->variant_count) +
                    " variants");
    // The creator comes from the stored suggestion rather than the body, so feedback always lands
    // on the creator who got the draft.
    f.creator_id = suggestion->creator_id;
    const double multiplier = a.store.record_feedback(owner.account_id, f, a.clock.now());
    return {{"ok", true}, {"confidence_multiplier", rounded(multiplier)}};
}

Json stats(const httplib::Request& req, ApiContext& a)
{
    const KeyOwner owner = require_key(req, a.store);
    // The multiplier reported is the one read with the creator, not one recomputed by the stats
    // query.
    const Creator creator = require_creator(a, owner.account_id, req.matches[1]);
    const Stats s = a.store.stats(owner.account_id, creator.id, a.clock.now());
    return {
        {"today", s.today},
        {"last_7_days", s.last_7_days},
        {"total", s.total},
        {"fan_count", s.fan_count},
        {"approve_rate", rounded(s.approve_rate)},
        {"usable_rate", rounded(s.usable_rate)},
        {"confidence_multiplier", rounded(creator.confidence_multiplier)},
    };
}

}  // namespace

void add_suggest_routes(httplib::Server& server, ApiContext& api)
{
    server.Post("/suggest", endpoint(api, suggest));
    server.Post("/feedback", endpoint(api, feedback));
    server.Get(R"(/stats/(.+))", endpoint(api, stats));
}

}  // namespace pb::service
