/*
 * Serves voice templates and an account's creator profiles. Every route requires a valid key.
 * Creators are always read and saved under the key owner's account id, so one account cannot see
 * another's profiles. The save route builds a Creator from the body, then returns whatever the
 * store kept, serialised by creator_json.
 */
#include "api.h"
#include "templates.h"
#include "text.h"

#include <httplib.h>

#include <algorithm>

namespace pb::service {
namespace {

// The id is taken from the body, or a random "c_" id is used when none is given. An explicit empty
// id, or one with any byte below 0x20, is rejected with 400.
std::string new_creator_id(const Json& body)
{
    std::string id = optional_id(body, "id").value_or(random_id("c_"));
    if (id.empty())
        bad_request("id must not be empty");
    if (std::any_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        bad_request("id must not contain control characters");
    return id;
}

}  // namespace

void add_creator_routes(httplib::Server& server, ApiContext& api)
{
    // Templates only need a valid key; their list does not depend on the account.
    server.Get("/templates", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        require_key(req, a.store);
        Json list = Json::array();
        for (const VoiceTemplate& t : voice_templates()) {
            list.push_back({{"id", t.id},
                            {"label", t.label},
                            {"niche", t.niche},
                            {"voice_traits", t.voice_traits},
                            {"banned_words", t.banned_words},
                            {"notes", t.notes}});
        }
        return list;
    }));

    server.Get("/creators", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        const KeyOwner owner = require_key(req, a.store);
        Json list = Json::array();
        for (const Creator& c : a.store.list_creators(owner.account_id))
            list.push_back(creator_json(c));
        return list;
    }));

    // Ids may contain "/", so the rest of the path is the id.
    server.Get(R"(/creators/(.+))", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        const KeyOwner owner = require_key(req, a.store);
        // matches[1] is the greedy capture from the route pattern, so "/creators/a/b" looks up the
        // id "a/b".
        return creator_json(require_creator(a, owner.account_id, req.matches[1]));
    }));

    // A save with an existing id replaces that profile; fields left out become empty.
    // The calibration stays: it is the service's own measure, not part of the profile.
    server.Post("/creators", endpoint(api, [](const httplib::Request& req, ApiContext& a) -> Json {
        const KeyOwner owner = require_key(req, a.store);
        const Json body = parse_object(req);
        Creator c;
        c.id = new_creator_id(body);
        const std::optional<std::string> name = optional_text(body, "name", 200);
        const std::optional<std::string> display_name = optional_text(body, "display_name", 200);
        // "name" takes precedence over "display_name", and trimming happens after that choice.
        // With name "  " and display_name "Ann", the name is empty and the request gets a 400.
        c.name = trim(name.value_or(display_name.value_or("")));
        if (c.name.empty())
            bad_request("name is required");
        c.niche = optional_text(body, "niche", 200).value_or("");
        // These three fields get optional_text's default length limit, unlike name and niche,
        // which are capped at 200.
        c.voice_traits = optional_text(body, "voice_traits").value_or("");
        c.banned_words = optional_text(body, "banned_words").value_or("");
        c.notes = optional_text(body, "notes").value_or("");
        optional_bool(body, "auto_seed");  // accepted for the client's sake; profiles are never seeded
        // The reply is built from the store's returned creator, which is how the kept calibration
        // shows up in the answer.
        return creator_json(a.store.save_creator(owner.account_id, c, a.clock.now()));
    }));
}

}  // namespace pb::service
