#include "api.h"

#include <httplib.h>

namespace pb::service {
namespace {

Json config_json(const ProviderSettings& s)
{
    return {
        {"provider",
         {{"base_url", s.base_url},
          {"model", s.model},
          {"api_key", s.api_key.empty() ? Json(nullptr) : Json(mask_secret(s.api_key))},
          {"api_key_set", !s.api_key.empty()},
          {"timeout_ms", s.timeout_ms}}},
        {"drafting", s.configured() ? "provider, offline composer as fallback" : "offline composer"},
    };
}

void require_operator(const httplib::Request& req, ApiContext& api)
{
    if (!require_key(req, api.store).is_operator)
        throw HttpError(403, "operator only: log in with the operator password and use its token");
}

}  // namespace

void add_config_routes(httplib::Server& server, ApiContext& api)
{
    server.Get("/config", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        require_operator(req, a);
        return config_json(a.provider.current());
    }));

    // Fields left out keep their value; null or "" clears one. Only the fields sent are
    // written, so operators changing different fields at once through several instances
    // do not undo each other.
    server.Post("/config", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        require_operator(req, a);
        const Json body = parse_object(req);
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
        return config_json(a.provider.change(change));
    }));
}

}  // namespace pb::service
