#include "api.h"

#include <httplib.h>

namespace pb::service {
namespace {

Json config_json(const ProviderSettings& s, std::string_view origin)
{
    return {
        {"provider",
         {{"base_url", s.base_url},
          {"model", s.model},
          {"api_key", s.api_key.empty() ? Json(nullptr) : Json(mask_secret(s.api_key))},
          {"api_key_set", !s.api_key.empty()},
          {"timeout_ms", s.timeout_ms}}},
        {"drafting", s.configured() ? "provider, offline composer as fallback" : "offline composer"},
        {"origin", origin},
    };
}

void require_operator(const httplib::Request& req, ApiContext& api)
{
    if (!require_key(req, api.store).is_operator)
        throw HttpError(403, "operator only: log in with the operator password and use its token");
}

// The fields the body changes. Fields left out keep their value; null or "" clears one.
ProviderChange change_from(const Json& body)
{
    ProviderChange change;
    if (body.contains("base_url"))
        change.base_url = optional_text(body, "base_url", 2000).value_or("");
    if (body.contains("model"))
        change.model = optional_text(body, "model", 200).value_or("");
    if (body.contains("api_key"))
        change.api_key = optional_text(body, "api_key", 1000).value_or("");
    if (const auto timeout = optional_integer(body, "timeout_ms", 100, 120000))
        change.timeout_ms = static_cast<int>(*timeout);
    if (std::string* url = change.base_url ? &*change.base_url : nullptr) {
        while (!url->empty() && url->back() == '/')
            url->pop_back();
        if (!url->empty() && !valid_provider_url(*url))
            bad_request("base_url must start with http:// or https:// and name a host");
    }
    return change;
}

// One reply to a fixed fan line through the provider, checked as a draft is, without
// storing anything: what the operator sees before saving.
Json test_provider(const ProviderSettings& settings)
{
    if (!settings.configured())
        bad_request("set the provider's address and model first");
    const Creator creator{"test", "the creator", "", "warm, playful", "", "", 1.0};
    const Fan fan{"test", "", 0, 1, 0};
    const std::string_view message = "hey, how was your day?";
    const DraftRequest request{creator, message, 1, fan, {}, {}};
    const ProviderAnswer answer = ask_provider(settings, draft_prompt(request, compose(creator, message, 1, fan)));
    const std::vector<std::string> replies = usable_replies(parse_voice(creator.voice_traits, ""), answer.replies, 1);
    if (replies.empty())
        return {{"ok", false},
                {"provider_ms", answer.elapsed_ms},
                {"error", answer.error.empty() ? "the answer held no usable reply" : answer.error}};
    return {{"ok", true}, {"provider_ms", answer.elapsed_ms}, {"reply", replies.front()}};
}

}  // namespace

void add_config_routes(httplib::Server& server, ApiContext& api)
{
    server.Get("/config", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        require_operator(req, a);
        return config_json(a.provider.current(), a.provider.origin());
    }));

    server.Post("/config", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        require_operator(req, a);
        // Only the fields sent are written, so operators changing different fields at once
        // through several instances do not undo each other.
        const ProviderSettings s = a.provider.change(change_from(parse_object(req)));
        return config_json(s, a.provider.origin());
    }));

    // Takes the same fields as POST /config and tries them; nothing is saved.
    server.Post("/config/test", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        require_operator(req, a);
        return test_provider(changed(a.provider.current(), change_from(parse_object(req))));
    }));
}

}  // namespace pb::service
