/*
 * Shared helpers that the route files build their handlers from. endpoint turns an Endpoint's
 * returned Json, or its thrown error, into a JSON response. The key helpers read the bearer key
 * from the Authorization header and look it up in the Store by its hash. Route handlers usually
 * call require_key first, then require_creator with the owner's account id, and serialise the
 * result with creator_json.
 */
#include "api.h"

#include <httplib.h>

#include <cmath>

namespace pb::service {
namespace {

// The scheme is matched case-insensitively by lowering each header character against the lowercase
// literal. Because the literal includes the space, "Bearer\tKEY" is rejected. A header of exactly
// "Bearer " yields no key, since nothing follows the scheme.
std::optional<std::string> bearer_key(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view scheme = "bearer ";
    if (header.size() <= scheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i])
            return std::nullopt;
    }
    return header.substr(scheme.size());
}

}  // namespace

// The returned handler captures api by reference, so the ApiContext must outlive the server that
// holds the handler. HttpError is caught first so that its own status and message reach the
// client. Any other std::exception is logged with the method and path and answered as a bare 500,
// keeping its text out of the response.
std::function<void(const httplib::Request&, httplib::Response&)> endpoint(ApiContext& api, Endpoint fn)
{
    return [&api, fn = std::move(fn)](const httplib::Request& req, httplib::Response& res) {
        try {
            send_json(res, 200, fn(req, api));
        } catch (const HttpError& e) {
            send_json(res, e.status(), {{"error", e.what()}});
        } catch (const std::exception& e) {
            api.log(std::string("internal error on ") + req.method + " " + req.path + ": " + e.what());
            send_json(res, 500, {{"error", "internal error"}});
        }
    };
}

// Only the hash of the presented key goes to the store. A missing or malformed header gives
// nullopt without touching the store.
std::optional<KeyOwner> presented_key(const httplib::Request& req, Store& store)
{
    const std::optional<std::string> key = bearer_key(req);
    if (!key)
        return std::nullopt;
    return store.find_key(key_hash(*key));
}

KeyOwner require_key(const httplib::Request& req, Store& store)
{
    // The header is parsed here just to tell "no key sent" apart from "key not recognised", which
    // presented_key alone cannot distinguish.
    if (!bearer_key(req))
        throw HttpError(401, "missing API key: send Authorization: Bearer <key>");
    const std::optional<KeyOwner> owner = presented_key(req, store);
    if (!owner)
        throw HttpError(401, "invalid API key");
    return *owner;
}

// When the account has no creator with that id, the 404 is raised by not_found, so the dereference
// below is reached only with a value.
Creator require_creator(ApiContext& api, std::int64_t account, const std::string& creator_id)
{
    std::optional<Creator> creator = api.store.find_creator(account, creator_id);
    if (!creator)
        not_found("creator not found: " + creator_id);
    return *creator;
}

Json creator_json(const Creator& c)
{
    // The name is sent under both "name" and "display_name". The multiplier is rounded to three
    // decimals, so 0.87654 becomes round(876.54) / 1000 = 0.877.
    return {
        {"id", c.id},
        {"name", c.name},
        {"display_name", c.name},
        {"niche", c.niche},
        {"voice_traits", c.voice_traits},
        {"banned_words", c.banned_words},
        {"notes", c.notes},
        {"confidence_multiplier", std::round(c.confidence_multiplier * 1000.0) / 1000.0},
    };
}

}  // namespace pb::service
