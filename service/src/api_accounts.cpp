/*
 * Registers the health check and the two ways of getting a credential. /register creates an
 * account and returns its "pbk_" key once, while the store keeps only the key's hash. /login
 * checks the operator password and issues a "pbo_" token that is stored the same way. /health
 * reports database reachability and whether the caller's key is valid.
 */
#include "api.h"

#include <httplib.h>

namespace pb::service {

void add_account_routes(httplib::Server& server, ApiContext& api)
{
    // A load balancer drops an instance that answers 503 here: it cannot reach its database.
    server.Get("/health", [&api](const httplib::Request& req, httplib::Response& res) {
        // format_utc writes into this 32-byte buffer and returns a view of it. The timestamp is
        // built before the try block so the 503 reply can use it too.
        char buffer[32];
        const std::string ts(format_utc(api.clock.now(), buffer));
        // An exception from reachable() or from the key lookup is logged and falls through to the
        // 503 reply, the same as an unreachable database.
        try {
            if (api.store.reachable()) {
                send_json(res, 200,
                          {{"ok", true}, {"ts", ts}, {"auth", presented_key(req, api.store).has_value()}, {"database", "ok"}});
                return;
            }
        } catch (const std::exception& e) {
            api.log(std::string("health check failed: ") + e.what());
        }
        send_json(res, 503, {{"ok", false}, {"ts", ts}, {"auth", false}, {"database", "unreachable"}});
    });

    server.Post("/register", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        const Json body = parse_object(req);
        // The name is optional and capped at 200 characters. When it is absent, the account is
        // created with no name and the reply carries null.
        const std::optional<std::string> name = optional_text(body, "name", 200);
        const std::string key = random_key("pbk_");
        const std::int64_t account = a.store.create_account(name, key_hash(key), a.clock.now());
        return {{"api_key", key}, {"account_id", account}, {"name", name ? Json(*name) : Json(nullptr)}};
    }));

    server.Post("/login", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        const Json body = parse_object(req);
        const std::string password = required_text(body, "password", 1024);
        // The body is parsed and the password field required before this check, so a body without
        // a password fails on that first.
        if (!a.password.is_set())
            throw HttpError(401, "login is disabled: the service was started without an operator password");
        // One check at a time: each argon2id verification takes 64 MiB.
        static std::mutex verifying;
        // The mutex is a function-local static, so it serialises logins across all requests in
        // this process. The lock is held until the token is stored and the reply is built.
        std::lock_guard lock(verifying);
        if (!a.password.verify(password))
            throw HttpError(401, "wrong password");
        const std::string token = random_key("pbo_");
        a.store.add_operator_token(key_hash(token), a.clock.now());
        return {{"token", token}};
    }));
}

}  // namespace pb::service
