#pragma once

#include "clock.h"
#include "drafter.h"
#include "http_json.h"
#include "keys.h"
#include "provider_config.h"
#include "store.h"

#include <functional>
#include <mutex>
#include <optional>

namespace httplib {
class Server;
}

namespace pb::service {

// What every endpoint works with.
struct ApiContext {
    Store& store;
    const WallClock& clock;
    ProviderConfig& provider;
    const Drafter& drafter;
    const PasswordHash& password;
    LogSink log;
};

// An endpoint answers a JSON body with status 200, or throws HttpError.
using Endpoint = std::function<Json(const httplib::Request& req, ApiContext& api)>;

// Wraps an endpoint so every failure becomes a JSON error and nothing escapes the handler.
std::function<void(const httplib::Request&, httplib::Response&)> endpoint(ApiContext& api, Endpoint fn);

// The key presented as "Authorization: Bearer KEY", if it is valid.
std::optional<KeyOwner> presented_key(const httplib::Request& req, Store& store);
// Same, but a missing or unknown key is a 401.
KeyOwner require_key(const httplib::Request& req, Store& store);

// The caller's creator, or 404 when the account has none by that id.
Creator require_creator(ApiContext& api, std::int64_t account, const std::string& creator_id);

Json creator_json(const Creator& creator);

void add_account_routes(httplib::Server& server, ApiContext& api);
void add_config_routes(httplib::Server& server, ApiContext& api);
void add_creator_routes(httplib::Server& server, ApiContext& api);
void add_suggest_routes(httplib::Server& server, ApiContext& api);
void add_winback_routes(httplib::Server& server, ApiContext& api);

}  // namespace pb::service
