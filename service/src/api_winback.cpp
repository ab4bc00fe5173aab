/*
 * Handles win-back "drips": draft openers for fans who have gone quiet. A scan sets a window of at
 * most 50 new drips and a cooldown of up to 365 days. The store chooses the dormant fans and calls
 * the given factory once per fan with that fan's dormancy in days. The factory fills the drip's
 * bucket, spend tier and three openers from the composer. Listing returns a creator's pending
 * drips, and the dismiss and sent routes close one drip by id.
 */
#include "api.h"

#include <httplib.h>

namespace pb::service {
namespace {

Json drip_json(const Drip& d)
{
    Json out = {
        {"id", d.id},
        {"creator_id", d.creator_id},
        {"fan_id", d.fan_id},
        {"bucket", d.bucket},
        {"dormancy_days", d.dormancy_days},
        {"spend_tier", d.spend_tier},
        {"language", d.language},
        {"variants", d.variants},
        {"status", d.status},
    };
    // display_name is left out of the JSON when empty rather than sent as "".
    if (!d.display_name.empty())
        out["display_name"] = d.display_name;
    return out;
}

Json drips_json(const std::vector<Drip>& drips)
{
    Json list = Json::array();
    for (const Drip& d : drips)
        list.push_back(drip_json(d));
    return list;
}

Json list_drips(const httplib::Request& req, ApiContext& a)
{
    const KeyOwner owner = require_key(req, a.store);
    const Creator creator = require_creator(a, owner.account_id, req.matches[1]);
    return {{"drips", drips_json(a.store.pending_drips(owner.account_id, creator.id))}};
}

Json scan(const httplib::Request& req, ApiContext& a)
{
    const KeyOwner owner = require_key(req, a.store);
    const Json body = parse_object(req);
    ScanWindow window;
    window.now = a.clock.now();
    // The limit defaults to 5 drips per scan, and the cooldown defaults to 7 days.
    window.max = optional_integer(body, "max", 1, 50).value_or(5);
    window.cooldown_days = optional_integer(body, "cooldown_days", 0, 365).value_or(7);
    // The body is validated before the creator lookup, so a bad field gives a 400 even for an
    // unknown creator.
    const Creator creator = require_creator(a, owner.account_id, req.matches[1]);
    const std::vector<Drip> created = a.store.create_drips(
        owner.account_id, creator.id, window, [&creator](const Fan& fan, std::int64_t dormancy_days) {
            Drip d;
            d.id = random_id("dr_");
            d.fan_id = fan.fan_id;
            d.display_name = fan.display_name;
            d.dormancy_days = dormancy_days;
            d.bucket = dormancy_bucket(dormancy_days);
            d.spend_tier = fan_tier(fan);
            d.language = "en";
            // The bucket chosen above picks the recent or the long-absence opener pool, and three
            // variants are drafted.
            d.variants = winback_openers(creator, fan, d.bucket, 3);
            return d;
        });
    return {{"created", created.size()}, {"drips", drips_json(created)}};
}

Endpoint close_drip(const char* status)
{
    // The status pointer is captured as is; both callers pass string literals, which live for the
    // whole program. A false return from the store becomes a 404 naming the id.
    return [status](const httplib::Request& req, ApiContext& a) -> Json {
        const KeyOwner owner = require_key(req, a.store);
        const Json body = parse_object(req);
        const std::optional<std::string> chosen_text = optional_text(body, "chosen_text");
        const std::string id = req.matches[1];
        if (!a.store.close_drip(owner.account_id, id, status, chosen_text, a.clock.now()))
            not_found("drip not found: " + id);
        return {{"ok", true}, {"id", id}, {"status", status}};
    };
}

}  // namespace

void add_winback_routes(httplib::Server& server, ApiContext& api)
{
    // Drip ids are matched with [^/]+, so unlike creator ids they cannot contain "/".
    server.Post(R"(/winback/drips/([^/]+)/dismiss)", endpoint(api, close_drip("dismissed")));
    server.Post(R"(/winback/drips/([^/]+)/sent)", endpoint(api, close_drip("sent")));
    // Creator ids arrive percent-decoded and may contain "/", hence the greedy match.
    server.Post(R"(/winback/(.+)/scan)", endpoint(api, scan));
    server.Get(R"(/winback/(.+))", endpoint(api, list_drips));
}

}  // namespace pb::service
