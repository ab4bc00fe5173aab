/*
 * Records drafted suggestions, chatter feedback and win-back drips, and derives each creator's
 * stats and calibration multiplier from those rows. Writes run inside db_.write, so the statements
 * of one call commit together; reads take a connection of their own. record_feedback and
 * create_drips first touch the creator's row through lock_creator, so concurrent calls for one
 * creator take turns. record_suggestion expires a fan's pending drips, which is how a fan who
 * writes again stops being dormant. Drip variants are stored as a JSON array of strings and read
 * back by read_drip.
 */
#include "store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pb::service {
namespace {

// Timestamps here are seconds, so this divisor gives whole days; the SQL in create_drips repeats
// it as the literal 86400.
constexpr std::int64_t day = 86400;

// Returns the first column of the first row; next()'s result is not checked, so the query must
// always yield a row, as a bare COUNT(*) does.
std::int64_t count(Connection& c, std::string_view sql, std::initializer_list<Value> params)
{
    Rows q = c.run(sql, params);
    q.next();
    return q.integer(0);
}

// Per suggestion, its outcome: used (approved or edited) and, of those, approved as
// drafted (no edit followed).
struct Outcomes {
    std::int64_t used = 0;
    std::int64_t approved = 0;
};

Outcomes outcomes(Connection& c, std::int64_t account, const std::string& creator_id)
{
    // The inner query folds each suggestion's feedback into one row, edited = 1 when any of it is
    // an edit; every suggestion with feedback of any action counts once as used. Example: A
    // approved, B approved then edited gives used 2, approved 1. COALESCE keeps approved at 0 when
    // there is no feedback, as SUM over no rows is NULL.
    Rows q = c.run(
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN edited = 0 THEN 1 ELSE 0 END), 0) FROM "
        "(SELECT MAX(CASE WHEN action = 'edit' THEN 1 ELSE 0 END) AS edited FROM feedback "
        "WHERE account_id = $1 AND creator_id = $2 GROUP BY suggestion_id) AS per_suggestion",
        {account, creator_id});
    q.next();
    return Outcomes{q.integer(0), q.integer(1)};
}

// Holds the creator's row until the transaction ends, so decisions drawn from the
// creator's other rows (calibration, dormant fans) are made one at a time across threads
// and instances, each seeing what the one before committed.
void lock_creator(Connection& c, std::int64_t account, const std::string& creator_id)
{
    // The no-op update takes the row's write lock without changing data; when the creator does not
    // exist, nothing is locked.
    c.run("UPDATE creators SET updated_at = updated_at WHERE account_id = $1 AND id = $2", {account, creator_id});
}

// The multiplier follows how often drafts are used as they are: a smoothed share of
// approved (not edited) suggestions among those that got feedback, centred on 1.0, so a
// creator without feedback sits exactly at the baseline.
double recalibrate(Connection& c, std::int64_t account, const std::string& creator_id)
{
    const Outcomes o = outcomes(c, account, creator_id);
    // (approved + 1) / (used + 2) stays strictly between 0 and 1, so the multiplier stays between
    // 0.5 and 1.5. No feedback gives 0.5 + 1/2 = 1.0; 3 of 4 approved gives 0.5 + 4/6 ≈ 1.17; 0 of
    // 4 gives 0.5 + 1/6 ≈ 0.67.
    const double multiplier =
        0.5 + (static_cast<double>(o.approved) + 1.0) / (static_cast<double>(o.used) + 2.0);
    c.run("UPDATE creators SET confidence_multiplier = $1 WHERE account_id = $2 AND id = $3",
          {multiplier, account, creator_id});
    return multiplier;
}

Drip read_drip(const Rows& row)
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
    // The column holds the JSON array create_drips wrote; the parse throws on malformed JSON or a
    // non-string item.
    d.variants = nlohmann::json::parse(row.text(8)).get<std::vector<std::string>>();
    d.status = row.text(9);
    return d;
}

}  // namespace

void Store::record_suggestion(std::int64_t account, const NewSuggestion& s, std::int64_t now)
{
    db_.write([&](Connection& c) {
        c.run("INSERT INTO suggestions(id, account_id, creator_id, fan_id, fan_message, variants, variant_count, "
               "created_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
               {s.id, account, s.creator_id, s.fan_id, s.fan_message, s.variants_json, s.variant_count, now});
        // The first message creates the fan with a count of 1 and first and last both at now.
        // Later ones add one to the count, add the 0/1 paid-content flag to ppv_requests, keep
        // last_message_at from moving back on an older timestamp, and keep the stored name when no
        // new one is given.
        c.run(R"sql(
            INSERT INTO fans(account_id, creator_id, fan_id, display_name, first_message_at, last_message_at,
                             message_count, ppv_requests)
            VALUES($1, $2, $3, $4, $5, $5, 1, $6)
            ON CONFLICT(account_id, creator_id, fan_id) DO UPDATE SET
              display_name = COALESCE(excluded.display_name, fans.display_name),
              last_message_at = CASE WHEN excluded.last_message_at > fans.last_message_at
                                     THEN excluded.last_message_at ELSE fans.last_message_at END,
              message_count = fans.message_count + 1,
              ppv_requests = fans.ppv_requests + excluded.ppv_requests)sql",
               {account, s.creator_id, s.fan_id, s.fan_name, now, s.asks_for_paid_content ? 1 : 0});
        // A fan who writes again is no longer dormant: openers prepared for them are moot.
        c.run("UPDATE drips SET status = 'expired', updated_at = $1 "
               "WHERE account_id = $2 AND creator_id = $3 AND fan_id = $4 AND status = 'pending'",
               {now, account, s.creator_id, s.fan_id});
    });
}

std::optional<SuggestionRef> Store::find_suggestion(std::int64_t account, const std::string& id)
{
    // Looked up by account as well as id, so another account's suggestion is not found.
    Rows q = db_.connection()->run(
        "SELECT creator_id, variant_count FROM suggestions WHERE account_id = $1 AND id = $2", {account, id});
    if (!q.next())
        return std::nullopt;
    return SuggestionRef{q.text(0), static_cast<int>(q.integer(1))};
}

double Store::record_feedback(std::int64_t account, const NewFeedback& f, std::int64_t now)
{
    double multiplier = 1.0;
    db_.write([&](Connection& c) {
        // Locking before the insert makes concurrent feedback for one creator recalibrate in turn,
        // each counting what the one before committed.
        lock_creator(c, account, f.creator_id);
        c.run("INSERT INTO feedback(suggestion_id, account_id, creator_id, action, chosen_variant_idx, chosen_text, "
               "edited_text, created_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
               {f.suggestion_id, account, f.creator_id, f.action,
                f.chosen_variant_idx ? Value(*f.chosen_variant_idx) : Value(nullptr), f.chosen_text, f.edited_text, now});
        // Runs in the same transaction, so the counts include the feedback just inserted.
        multiplier = recalibrate(c, account, f.creator_id);
    });
    return multiplier;
}

Stats Store::stats(std::int64_t account, const std::string& creator_id, std::int64_t now)
{
    auto c = db_.connection();
    Stats s;
    const char* used_since =
        "SELECT COUNT(DISTINCT suggestion_id) FROM feedback WHERE account_id = $1 AND creator_id = $2 "
        "AND action IN ('approve', 'edit') AND created_at >= $3";
    // now - now % day rounds down to a multiple of a day, e.g. 100000 gives 86400; the 7-day
    // figure is a rolling window, not calendar days.
    s.today = count(*c, used_since, {account, creator_id, now - now % day});
    s.last_7_days = count(*c, used_since, {account, creator_id, now - 7 * day});
    s.total = count(*c, "SELECT COUNT(*) FROM suggestions WHERE account_id = $1 AND creator_id = $2",
                    {account, creator_id});
    s.fan_count = count(*c, "SELECT COUNT(*) FROM fans WHERE account_id = $1 AND creator_id = $2", {account, creator_id});
    const Outcomes o = outcomes(*c, account, creator_id);
    // Both rates divide by all suggestions, not only those with feedback, and usable_rate is never
    // below approve_rate; with no suggestions both stay 0 instead of dividing by zero.
    if (s.total > 0) {
        s.usable_rate = static_cast<double>(o.used) / static_cast<double>(s.total);
        s.approve_rate = static_cast<double>(o.approved) / static_cast<double>(s.total);
    }
    return s;
}

std::vector<Drip> Store::pending_drips(std::int64_t account, const std::string& creator_id)
{
    // Oldest drips first, ties broken by shorter dormancy.
    Rows q = db_.connection()->run(
        "SELECT id, creator_id, fan_id, display_name, bucket, dormancy_days, spend_tier, language, variants, status "
        "FROM drips WHERE account_id = $1 AND creator_id = $2 AND status = 'pending' "
        "ORDER BY created_at, dormancy_days",
        {account, creator_id});
    std::vector<Drip> out;
    while (q.next())
        out.push_back(read_drip(q));
    return out;
}

std::vector<Drip> Store::create_drips(std::int64_t account, const std::string& creator_id, const ScanWindow& w,
                                      const DripMaker& make)
{
    std::vector<Drip> created;
    db_.write([&](Connection& c) {
        // Without this lock two scans could both pick the same fan; the second now sees the
        // first's pending drips through the NOT EXISTS.
        lock_creator(c, account, creator_id);
        // Fans silent for min_days..max_days whole days, without a pending drip and without
        // any drip in the cooldown; the most recently active first (likeliest to come back).
        Rows q = c.run(R"sql(
            SELECT f.fan_id, COALESCE(f.display_name, ''), f.last_message_at, f.message_count, f.ppv_requests
            FROM fans f
            WHERE f.account_id = $1 AND f.creator_id = $2
              AND ($3 - f.last_message_at) / 86400 BETWEEN $4 AND $5
              AND NOT EXISTS (
                SELECT 1 FROM drips d
                WHERE d.account_id = f.account_id AND d.creator_id = f.creator_id AND d.fan_id = f.fan_id
                  AND (d.status = 'pending' OR d.created_at > $3 - $6 * 86400))
            ORDER BY f.last_message_at DESC, f.fan_id
            LIMIT $7)sql",
                        {account, creator_id, w.now, w.min_days, w.max_days, w.cooldown_days, w.max});
        while (q.next()) {
            const Fan fan{q.text(0), q.text(1), q.integer(2), q.integer(3), q.integer(4)};
            // Dormancy is computed with the same whole-day division as the filter; creator_id and
            // status are set here whatever make returned.
            Drip d = make(fan, (w.now - fan.last_message_at) / day);
            d.creator_id = creator_id;
            d.status = "pending";
            // When a pending drip already exists for the fan, the conflict clause on that partial
            // index skips the insert and RETURNING yields no row; created_at and updated_at both
            // take w.now.
            Rows added = c.run(
                "INSERT INTO drips(id, account_id, creator_id, fan_id, display_name, bucket, dormancy_days, spend_tier, "
                "language, variants, status, created_at, updated_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $12) "
                "ON CONFLICT (account_id, creator_id, fan_id) WHERE status = 'pending' DO NOTHING RETURNING id",
                {d.id, account, creator_id, d.fan_id, d.display_name, d.bucket, d.dormancy_days, d.spend_tier, d.language,
                 nlohmann::json(d.variants).dump(), d.status, w.now});
            // Only drips actually inserted are reported.
            if (!added.empty())
                created.push_back(std::move(d));
        }
    });
    return created;
}

bool Store::close_drip(std::int64_t account, const std::string& drip_id, const std::string& status,
                       const std::optional<std::string>& chosen_text, std::int64_t now)
{
    bool closed = false;
    db_.write([&](Connection& c) {
        // Matches by account and id only, whatever the drip's current status; COALESCE keeps an
        // earlier chosen_text when none is given, and a returned row means the drip was found.
        closed = !c.run("UPDATE drips SET status = $1, chosen_text = COALESCE($2, chosen_text), updated_at = $3 "
                        "WHERE account_id = $4 AND id = $5 RETURNING id",
                        {status, chosen_text, now, account, drip_id})
                      .empty();
    });
    return closed;
}

}  // namespace pb::service
