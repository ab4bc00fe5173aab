#include "store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pb::service {
namespace {

constexpr std::int64_t day = 86400;

std::int64_t count(Database& db, std::string_view sql, std::int64_t account, const std::string& creator_id,
                   std::optional<std::int64_t> since = std::nullopt)
{
    Statement q = db.prepare(sql);
    q.bind(1, account).bind(2, creator_id);
    if (since)
        q.bind(3, *since);
    q.step();
    return q.integer(0);
}

// Per suggestion, its outcome: used (approved or edited) and, of those, approved as
// drafted (no edit followed).
struct Outcomes {
    std::int64_t used = 0;
    std::int64_t approved = 0;
};

Outcomes outcomes(Database& db, std::int64_t account, const std::string& creator_id)
{
    Statement q = db.prepare(
        "SELECT COUNT(*), COALESCE(SUM(edited = 0), 0) FROM "
        "(SELECT MAX(action = 'edit') AS edited FROM feedback WHERE account_id = ? AND creator_id = ? "
        "GROUP BY suggestion_id)");
    q.bind(1, account).bind(2, creator_id);
    q.step();
    return Outcomes{q.integer(0), q.integer(1)};
}

Drip read_drip(const Statement& row)
{
    Drip d;
    d.id = row.text(0);
    d.creator_id = row.text(1);
    d.fan_id = row.text(2);
    d.display_name = row.text(3);
    d.bucket = row.text(4);
    d.dormancy_days = row.integer(5);
    d.spend_tier = row.text(6);
    d.language = row.text(7);
    d.variants = nlohmann::json::parse(row.text(8)).get<std::vector<std::string>>();
    d.status = row.text(9);
    return d;
}

}  // namespace

std::optional<Fan> Store::find_fan(std::int64_t account, const std::string& creator_id, const std::string& fan_id)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare(
        "SELECT fan_id, COALESCE(display_name, ''), last_message_at, message_count, ppv_requests FROM fans "
        "WHERE account_id = ? AND creator_id = ? AND fan_id = ?");
    q.bind(1, account).bind(2, creator_id).bind(3, fan_id);
    if (!q.step())
        return std::nullopt;
    return Fan{q.text(0), q.text(1), q.integer(2), q.integer(3), q.integer(4)};
}

void Store::record_suggestion(std::int64_t account, const NewSuggestion& s, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    db_.prepare(
           "INSERT INTO suggestions(id, account_id, creator_id, fan_id, fan_message, variants, variant_count, created_at) "
           "VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, s.id)
        .bind(2, account)
        .bind(3, s.creator_id)
        .bind(4, s.fan_id)
        .bind(5, s.fan_message)
        .bind(6, s.variants_json)
        .bind(7, std::int64_t{s.variant_count})
        .bind(8, now)
        .run();
    db_.prepare(R"sql(
        INSERT INTO fans(account_id, creator_id, fan_id, display_name, first_message_at, last_message_at,
                         message_count, ppv_requests)
        VALUES(?, ?, ?, ?, ?, ?, 1, ?)
        ON CONFLICT(account_id, creator_id, fan_id) DO UPDATE SET
          display_name = COALESCE(excluded.display_name, display_name),
          last_message_at = MAX(last_message_at, excluded.last_message_at),
          message_count = message_count + 1,
          ppv_requests = ppv_requests + excluded.ppv_requests)sql")
        .bind(1, account)
        .bind(2, s.creator_id)
        .bind(3, s.fan_id)
        .bind(4, s.fan_name)
        .bind(5, now)
        .bind(6, now)
        .bind(7, std::int64_t{s.asks_for_paid_content ? 1 : 0})
        .run();
    // A fan who writes again is no longer dormant: openers prepared for them are moot.
    db_.prepare("UPDATE drips SET status = 'expired', updated_at = ? "
                "WHERE account_id = ? AND creator_id = ? AND fan_id = ? AND status = 'pending'")
        .bind(1, now)
        .bind(2, account)
        .bind(3, s.creator_id)
        .bind(4, s.fan_id)
        .run();
    tx.commit();
}

std::optional<SuggestionRef> Store::find_suggestion(std::int64_t account, const std::string& id)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare("SELECT creator_id, variant_count FROM suggestions WHERE account_id = ? AND id = ?");
    q.bind(1, account).bind(2, id);
    if (!q.step())
        return std::nullopt;
    return SuggestionRef{q.text(0), static_cast<int>(q.integer(1))};
}

double Store::record_feedback(std::int64_t account, const NewFeedback& f, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement insert = db_.prepare(
        "INSERT INTO feedback(suggestion_id, account_id, creator_id, action, chosen_variant_idx, chosen_text, "
        "edited_text, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, f.suggestion_id).bind(2, account).bind(3, f.creator_id).bind(4, f.action);
    if (f.chosen_variant_idx)
        insert.bind(5, *f.chosen_variant_idx);
    else
        insert.bind_null(5);
    insert.bind(6, f.chosen_text).bind(7, f.edited_text).bind(8, now).run();
    const double multiplier = recalibrate(account, f.creator_id);
    tx.commit();
    return multiplier;
}

// The multiplier follows how often drafts are used as they are: a smoothed share of
// approved (not edited) suggestions among those that got feedback, centred on 1.0, so a
// creator without feedback sits exactly at the baseline.
double Store::recalibrate(std::int64_t account, const std::string& creator_id)
{
    const Outcomes o = outcomes(db_, account, creator_id);
    const double multiplier =
        0.5 + (static_cast<double>(o.approved) + 1.0) / (static_cast<double>(o.used) + 2.0);
    db_.prepare("UPDATE creators SET confidence_multiplier = ? WHERE account_id = ? AND id = ?")
        .bind(1, multiplier)
        .bind(2, account)
        .bind(3, creator_id)
        .run();
    return multiplier;
}

Stats Store::stats(std::int64_t account, const std::string& creator_id, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    Stats s;
    const char* used_since =
        "SELECT COUNT(DISTINCT suggestion_id) FROM feedback WHERE account_id = ? AND creator_id = ? "
        "AND action IN ('approve', 'edit') AND created_at >= ?";
    s.today = count(db_, used_since, account, creator_id, now - now % day);
    s.last_7_days = count(db_, used_since, account, creator_id, now - 7 * day);
    s.total = count(db_, "SELECT COUNT(*) FROM suggestions WHERE account_id = ? AND creator_id = ?", account, creator_id);
    s.fan_count = count(db_, "SELECT COUNT(*) FROM fans WHERE account_id = ? AND creator_id = ?", account, creator_id);
    const Outcomes o = outcomes(db_, account, creator_id);
    if (s.total > 0) {
        s.usable_rate = static_cast<double>(o.used) / static_cast<double>(s.total);
        s.approve_rate = static_cast<double>(o.approved) / static_cast<double>(s.total);
    }
    return s;
}

std::vector<std::string> Store::own_replies(std::int64_t account, const std::string& creator_id, int limit)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare(
        "SELECT edited_text FROM feedback WHERE account_id = ? AND creator_id = ? AND action = 'edit' "
        "AND edited_text IS NOT NULL ORDER BY id DESC LIMIT ?");
    q.bind(1, account).bind(2, creator_id).bind(3, std::int64_t{limit});
    std::vector<std::string> out;
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

std::vector<Drip> Store::pending_drips(std::int64_t account, const std::string& creator_id)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare(
        "SELECT id, creator_id, fan_id, display_name, bucket, dormancy_days, spend_tier, language, variants, status "
        "FROM drips WHERE account_id = ? AND creator_id = ? AND status = 'pending' ORDER BY created_at, dormancy_days");
    q.bind(1, account).bind(2, creator_id);
    std::vector<Drip> out;
    while (q.step())
        out.push_back(read_drip(q));
    return out;
}

std::vector<Drip> Store::create_drips(std::int64_t account, const std::string& creator_id, const ScanWindow& w,
                                      const DripMaker& make)
{
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    // Fans silent for min_days..max_days whole days, without a pending drip and without
    // any drip in the cooldown; the most recently active first (likeliest to come back).
    Statement q = db_.prepare(R"sql(
        SELECT f.fan_id, COALESCE(f.display_name, ''), f.last_message_at, f.message_count, f.ppv_requests
        FROM fans f
        WHERE f.account_id = ?1 AND f.creator_id = ?2
          AND (?3 - f.last_message_at) / 86400 BETWEEN ?4 AND ?5
          AND NOT EXISTS (
            SELECT 1 FROM drips d
            WHERE d.account_id = f.account_id AND d.creator_id = f.creator_id AND d.fan_id = f.fan_id
              AND (d.status = 'pending' OR d.created_at > ?3 - ?6 * 86400))
        ORDER BY f.last_message_at DESC, f.fan_id
        LIMIT ?7)sql");
    q.bind(1, account).bind(2, creator_id).bind(3, w.now).bind(4, w.min_days).bind(5, w.max_days);
    q.bind(6, w.cooldown_days).bind(7, w.max);
    std::vector<Fan> fans;
    while (q.step())
        fans.push_back(Fan{q.text(0), q.text(1), q.integer(2), q.integer(3), q.integer(4)});

    std::vector<Drip> created;
    for (const Fan& fan : fans) {
        Drip d = make(fan, (w.now - fan.last_message_at) / day);
        d.creator_id = creator_id;
        d.status = "pending";
        db_.prepare(
               "INSERT INTO drips(id, account_id, creator_id, fan_id, display_name, bucket, dormancy_days, spend_tier, "
               "language, variants, status, created_at, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, d.id)
            .bind(2, account)
            .bind(3, creator_id)
            .bind(4, d.fan_id)
            .bind(5, d.display_name)
            .bind(6, d.bucket)
            .bind(7, d.dormancy_days)
            .bind(8, d.spend_tier)
            .bind(9, d.language)
            .bind(10, nlohmann::json(d.variants).dump())
            .bind(11, d.status)
            .bind(12, w.now)
            .bind(13, w.now)
            .run();
        created.push_back(std::move(d));
    }
    tx.commit();
    return created;
}

bool Store::close_drip(std::int64_t account, const std::string& drip_id, const std::string& status,
                       const std::optional<std::string>& chosen_text, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    Statement exists = db_.prepare("SELECT 1 FROM drips WHERE account_id = ? AND id = ?");
    exists.bind(1, account).bind(2, drip_id);
    if (!exists.step())
        return false;
    db_.prepare("UPDATE drips SET status = ?, chosen_text = COALESCE(?, chosen_text), updated_at = ? "
                "WHERE account_id = ? AND id = ?")
        .bind(1, status)
        .bind(2, chosen_text)
        .bind(3, now)
        .bind(4, account)
        .bind(5, drip_id)
        .run();
    return true;
}

}  // namespace pb::service
