/*
 * Keeps accounts, API keys, creators, drafting inputs and settings in the database through db_.
 * Writes go through db_.write, multi-query reads through db_.read, and single reads through
 * db_.connection(). The constructor migrates the schema before any other call can reach the
 * tables. Key lookups are remembered in known_keys_ behind a shared mutex, so repeated requests
 * with the same key skip the database.
 */
#include "store.h"

#include "migrations.h"

namespace pb::service {
namespace {

// Enough for every key of a large agency; past it, the remembered keys start over.
constexpr std::size_t max_known_keys = 100'000;

// The columns must come in this order; every creator query here selects them so, and
// drafting_inputs puts its fan columns after position 6.
Creator read_creator(const Rows& row)
{
    return Creator{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.real(6)};
}

// The account filter means another account's creator with the same id is not found.
std::optional<Creator> creator_row(Connection& c, std::int64_t account, const std::string& id)
{
    Rows row = c.run("SELECT id, name, niche, voice_traits, banned_words, notes, confidence_multiplier FROM creators "
                     "WHERE account_id = $1 AND id = $2",
                     {account, id});
    if (!row.next())
        return std::nullopt;
    return read_creator(row);
}

std::vector<std::string> first_column(Rows q)
{
    std::vector<std::string> out;
    while (q.next())
        out.push_back(q.text(0));
    return out;
}

std::map<std::string, std::string> all_settings(Connection& c)
{
    Rows q = c.run("SELECT key, value FROM settings");
    std::map<std::string, std::string> out;
    while (q.next())
        out.emplace(q.text(0), q.text(1));
    return out;
}

}  // namespace

Store::Store(const DatabaseUrl& url, std::size_t connections) : db_(url, connections)
{
    migrate_schema(*db_.connection());
}

// The key hash is stored as a Blob, the same form find_key looks it up by; both inserts run in one
// write call.
std::int64_t Store::create_account(const std::optional<std::string>& name, const std::string& key_hash,
                                   std::int64_t now)
{
    std::int64_t account = 0;
    db_.write([&](Connection& c) {
        Rows id = c.run("INSERT INTO accounts(name, created_at) VALUES($1, $2) RETURNING id", {name, now});
        // RETURNING yields exactly one row for a single inserted account, so the result of next()
        // is not checked.
        id.next();
        account = id.integer(0);
        c.run("INSERT INTO api_keys(key_hash, account_id, created_at) VALUES($1, $2, $3)", {Blob{key_hash}, account, now});
    });
    return account;
}

std::optional<KeyOwner> Store::find_key(const std::string& key_hash)
{
    {
        std::shared_lock lock(known_keys_mutex_);
        if (const auto known = known_keys_.find(key_hash); known != known_keys_.end())
            return known->second;
    }
    // Only keys that exist are remembered, so an unknown key queries the database every time.
    Rows q = db_.connection()->run("SELECT account_id, is_operator FROM api_keys WHERE key_hash = $1", {Blob{key_hash}});
    if (!q.next())
        return std::nullopt;
    // is_operator goes through integer() because it arrives as text from PostgreSQL and as an
    // integer from SQLite.
    const KeyOwner owner{q.integer(0), q.integer(1) != 0};
    std::unique_lock lock(known_keys_mutex_);
    // The whole map is dropped rather than a single entry: the 100,001st distinct key starts a new
    // map with itself alone in it.
    if (known_keys_.size() >= max_known_keys)
        known_keys_.clear();
    // Another thread may have added the same key after the shared lock was let go; emplace then
    // keeps the first entry.
    known_keys_.emplace(key_hash, owner);
    return owner;
}

void Store::add_operator_token(const std::string& key_hash, std::int64_t now)
{
    db_.write([&](Connection& c) {
        // Two first logins at once (on two instances) both get here; the unique key on the
        // operator flag keeps the second one's account from being made, and it waits for the
        // first to commit, then finds that account.
        c.run("INSERT INTO accounts(name, is_operator, created_at) VALUES('operator', 1, $1) "
               "ON CONFLICT (is_operator) WHERE is_operator = 1 DO NOTHING",
               {now});
        // Finds the operator account whether the insert above made it or skipped it on the
        // conflict.
        Rows find = c.run("SELECT id FROM accounts WHERE is_operator = 1");
        find.next();
        c.run("INSERT INTO api_keys(key_hash, account_id, is_operator, created_at) VALUES($1, $2, 1, $3)",
               {Blob{key_hash}, find.integer(0), now});
    });
}

std::vector<Creator> Store::list_creators(std::int64_t account)
{
    // id breaks ties between creators made at the same moment, so the order is stable.
    Rows q = db_.connection()->run(
        "SELECT id, name, niche, voice_traits, banned_words, notes, confidence_multiplier FROM creators "
        "WHERE account_id = $1 ORDER BY created_at, id",
        {account});
    std::vector<Creator> out;
    while (q.next())
        out.push_back(read_creator(q));
    return out;
}

std::optional<Creator> Store::find_creator(std::int64_t account, const std::string& id)
{
    return creator_row(*db_.connection(), account, id);
}

DraftingInputs Store::drafting_inputs(std::int64_t account, const std::string& creator_id, const std::string& fan_id,
                                      const ExampleLimit& example_limit)
{
    DraftingInputs in;
    // An unknown creator returns here, leaving in at its defaults. The LEFT JOIN keeps the creator
    // row when the fan has no record; its columns are then null, which is why column 7 is checked.
    db_.read([&](Connection& c) {
        Rows row = c.run(
            "SELECT c.id, c.name, c.niche, c.voice_traits, c.banned_words, c.notes, c.confidence_multiplier, "
            "f.fan_id, COALESCE(f.display_name, ''), f.last_message_at, f.message_count, f.ppv_requests "
            "FROM creators c LEFT JOIN fans f ON f.account_id = c.account_id AND f.creator_id = c.id AND f.fan_id = $3 "
            "WHERE c.account_id = $1 AND c.id = $2",
            {account, creator_id, fan_id});
        if (!row.next())
            return;
        in.creator = read_creator(row);
        if (!row.is_null(7))
            in.fan = Fan{row.text(7), row.text(8), row.integer(9), row.integer(10), row.integer(11)};
        in.settings = all_settings(c);
        // The limit is derived from the settings just read; zero or less skips both feedback
        // queries and leaves the reply lists empty.
        const int examples = example_limit(in.settings);
        if (examples <= 0)
            return;
        in.own_replies = first_column(c.run(
            "SELECT edited_text FROM feedback WHERE account_id = $1 AND creator_id = $2 AND action = 'edit' "
            "AND edited_text IS NOT NULL ORDER BY id DESC LIMIT $3",
            {account, creator_id, examples}));
        // GROUP BY keeps each approved text once, ranked by its latest approval: a text approved
        // at ids 3 and 9 ranks as 9.
        in.picked_replies = first_column(c.run(
            "SELECT chosen_text FROM feedback WHERE account_id = $1 AND creator_id = $2 AND action = 'approve' "
            "AND chosen_text IS NOT NULL GROUP BY chosen_text ORDER BY MAX(id) DESC LIMIT $3",
            {account, creator_id, examples}));
    });
    return in;
}

Creator Store::save_creator(std::int64_t account, const Creator& profile, std::int64_t now)
{
    Creator saved;
    db_.write([&](Connection& c) {
        // On update, created_at and confidence_multiplier keep their stored values.
        c.run(R"sql(
            INSERT INTO creators(account_id, id, name, niche, voice_traits, banned_words, notes, created_at, updated_at)
            VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9)
            ON CONFLICT(account_id, id) DO UPDATE SET
              name = excluded.name, niche = excluded.niche, voice_traits = excluded.voice_traits,
              banned_words = excluded.banned_words, notes = excluded.notes, updated_at = excluded.updated_at)sql",
               {account, profile.id, profile.name, profile.niche, profile.voice_traits, profile.banned_words, profile.notes,
                now, now});
        // Read back inside the same write, so the stored confidence_multiplier comes back; the row
        // was just written, so the optional holds a value.
        saved = *creator_row(c, account, profile.id);
    });
    return saved;
}

std::map<std::string, std::string> Store::settings()
{
    return all_settings(*db_.connection());
}

// A setting with no value is deleted. The first key of first acts as a marker: the rest of first
// is written only when that insert stored it. values are applied afterwards. For first={a:1,b:2}
// and values={b:3}, with a absent the result holds a=1 and b=3; with a present only b=3 is
// written.
std::map<std::string, std::string> Store::set_settings(const SettingValues& values, const SettingValues& first)
{
    const auto put = [](Connection& c, const SettingValues& settings) {
        for (const auto& [key, value] : settings) {
            if (value)
                c.run("INSERT INTO settings(key, value) VALUES($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                      {key, *value});
            else
                c.run("DELETE FROM settings WHERE key = $1", {key});
        }
    };
    std::map<std::string, std::string> after;
    db_.write([&](Connection& c) {
        // A concurrent first save waits on this insert and then finds the key stored, so
        // only one of them writes what applied before.
        if (!first.empty() && c.run("INSERT INTO settings(key, value) VALUES($1, $2) ON CONFLICT(key) DO NOTHING RETURNING key",
                                    {first.front().first, first.front().second.value_or("")})
                                  .next())
            put(c, SettingValues(first.begin() + 1, first.end()));
        put(c, values);
        // Read inside the write, so the map returned includes this call's changes.
        after = all_settings(c);
    });
    return after;
}

}  // namespace pb::service
