/*
 * Copies one database's account-scoped rows into another, within the single target transaction
 * that copy_data opens and commits. Copier::accounts() runs first and fills accounts_, the map
 * from source account ids to target ids; table() and suggestions() then rewrite each row's account
 * through it and skip rows whose account was never mapped. Each step adds one CopyCount, so the
 * counts come back in call order. Inserts end in ON CONFLICT DO NOTHING RETURNING, so a
 * conflicting row yields no result and counts as found but not copied.
 */
#include "copy_data.h"

#include <deque>
#include <map>
#include <optional>

namespace pb::service {
namespace {

// Inserts one row; true when it was new. The statement ends in RETURNING.
bool inserted(Connection& to, std::string_view sql, std::span<const Value> values)
{
    // With ON CONFLICT DO NOTHING, a skipped row returns no RETURNING row, so an empty result
    // means the row was already in the target.
    return !to.run(sql, values).empty();
}

// The target's account id, then the row's columns first..end-1.
std::vector<Value> row_values(std::int64_t account, const Rows& row, int first, int end)
{
    // For example, account 5 with first 1 and end 4 gives {5, cell 1, cell 2, cell 3}, which fills
    // $1 to $4.
    std::vector<Value> out{Value(account)};
    for (int i = first; i < end; ++i)
        out.push_back(row.cell(i));
    return out;
}

class Copier {
public:
    Copier(Connection& from, Connection& to) : from_(from), to_(to) {}

    void accounts()
    {
        CopyCount& accounts = count("accounts");
        CopyCount& keys = count("api_keys");
        Rows source = from_.run("SELECT id, name, created_at FROM accounts ORDER BY id");
        while (source.next()) {
            const std::int64_t id = source.integer(0);
            std::vector<std::pair<Value, Value>> keys_of_account;  // hash, created_at
            Rows key_rows = from_.run("SELECT key_hash, created_at FROM api_keys WHERE account_id = $1", {id});
            while (key_rows.next())
                keys_of_account.emplace_back(key_rows.cell(0), key_rows.cell(1));
            // Keyless accounts are not even counted as found, and their rows in later tables are
            // skipped because they never enter accounts_.
            if (keys_of_account.empty())
                continue;  // nobody can reach an account without a key
            ++accounts.found;
            std::optional<std::int64_t> target;
            // The first key hash already present in the target decides the target account, which
            // is how a second run finds the same account instead of creating another.
            for (const auto& key : keys_of_account) {
                Rows known = to_.run("SELECT account_id FROM api_keys WHERE key_hash = $1", {key.first});
                if (known.next()) {
                    target = known.integer(0);
                    break;
                }
            }
            // No key is known in the target, so a new account row is made and its id is taken from
            // RETURNING.
            if (!target) {
                Rows made = to_.run("INSERT INTO accounts(name, created_at) VALUES($1, $2) RETURNING id",
                                    {source.cell(1), source.cell(2)});
                made.next();
                target = made.integer(0);
                ++accounts.copied;
            }
            // Set for both reused and new accounts, so every later table can follow this account.
            accounts_[id] = *target;
            for (const auto& [hash, created_at] : keys_of_account) {
                ++keys.found;
                const Value values[] = {hash, *target, created_at};
                // Keys always arrive with is_operator 0; a hash already in the target conflicts,
                // returns no row and adds 0 to copied.
                keys.copied += inserted(to_,
                                        "INSERT INTO api_keys(key_hash, account_id, is_operator, created_at) "
                                        "VALUES($1, $2, 0, $3) ON CONFLICT DO NOTHING RETURNING account_id",
                                        values);
            }
        }
    }

    // Rows whose first column is the source account, copied under the target's account.
    void table(const char* name, const std::string& columns, int column_count, const std::string& returning)
    {
        CopyCount& c = count(name);
        Rows source = from_.run("SELECT account_id, " + columns + " FROM " + name);
        std::string placeholders;
        // For example, creators pass 9 columns, giving "$1, $2, ..., $10": $1 for the target
        // account and one placeholder per listed column.
        for (int i = 1; i <= column_count + 1; ++i)
            placeholders += (i > 1 ? ", $" : "$") + std::to_string(i);
        const std::string insert = "INSERT INTO " + std::string(name) + "(account_id, " + columns + ") VALUES(" +
                                   placeholders + ") ON CONFLICT DO NOTHING RETURNING " + returning;
        while (source.next()) {
            // Column 0 is the source account_id; rows of accounts not in accounts_ are not counted
            // at all.
            const auto account = accounts_.find(source.integer(0));
            if (account == accounts_.end())
                continue;
            ++c.found;
            // Takes SELECT columns 1 to column_count, the listed columns, after the target account
            // id.
            const std::vector<Value> values = row_values(account->second, source, 1, column_count + 1);
            c.copied += inserted(to_, insert, values);
        }
    }

    // Suggestions, and the feedback of each suggestion that is new in the target (feedback
    // has no key of its own to recognise it by).
    void suggestions()
    {
        CopyCount& suggestions = count("suggestions");
        CopyCount& feedback = count("feedback");
        Rows source = from_.run("SELECT account_id, id, creator_id, fan_id, fan_message, variants, variant_count, "
                                "created_at FROM suggestions ORDER BY created_at, id");
        while (source.next()) {
            const auto account = accounts_.find(source.integer(0));
            if (account == accounts_.end())
                continue;
            ++suggestions.found;
            // Columns 1 to 7 (id through created_at) keep the source suggestion id, so the
            // feedback rows below still point at the right suggestion.
            const std::vector<Value> values = row_values(account->second, source, 1, 8);
            const bool is_new = inserted(to_,
                                         "INSERT INTO suggestions(account_id, id, creator_id, fan_id, fan_message, "
                                         "variants, variant_count, created_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8) "
                                         "ON CONFLICT DO NOTHING RETURNING id",
                                         values);
            suggestions.copied += is_new;
            // Looked up by the source suggestion id, which is also the target id, since the insert
            // above keeps it.
            Rows rows = from_.run("SELECT suggestion_id, creator_id, action, chosen_variant_idx, chosen_text, "
                                  "edited_text, created_at FROM feedback WHERE suggestion_id = $1 ORDER BY id",
                                  {source.cell(1)});
            while (rows.next()) {
                ++feedback.found;
                // Feedback of a suggestion that was already there is counted but not inserted,
                // since its plain INSERT has no conflict key and would duplicate the rows on every
                // run.
                if (!is_new)
                    continue;
                to_.run("INSERT INTO feedback(account_id, suggestion_id, creator_id, action, chosen_variant_idx, "
                        "chosen_text, edited_text, created_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
                        row_values(account->second, rows, 0, 7));
                ++feedback.copied;
            }
        }
    }

    std::vector<CopyCount> counts() const { return {counts_.begin(), counts_.end()}; }

private:
    CopyCount& count(const char* table)
    {
        return counts_.emplace_back(CopyCount{table, 0, 0});
    }

    Connection& from_;
    Connection& to_;
    std::map<std::int64_t, std::int64_t> accounts_;  // source id -> target id
    std::deque<CopyCount> counts_;  // a deque keeps references to its elements valid
};

}  // namespace

std::vector<CopyCount> copy_data(Connection& from, Connection& to)
{
    // The commit runs only after every step has returned.
    Transaction tx(to);
    Copier copier(from, to);
    // accounts() must run before the other steps, because they skip any row whose account is not
    // yet in accounts_.
    copier.accounts();
    // The column count must equal the number of names listed, or the placeholders will not match
    // the SELECT; the returning column only has to yield a row on insert.
    copier.table("creators",
                 "id, name, niche, voice_traits, banned_words, notes, confidence_multiplier, created_at, updated_at", 9,
                 "id");
    copier.table("fans",
                 "creator_id, fan_id, display_name, first_message_at, last_message_at, message_count, ppv_requests", 7,
                 "fan_id");
    copier.suggestions();
    copier.table("drips",
                 "id, creator_id, fan_id, display_name, bucket, dormancy_days, spend_tier, language, variants, status, "
                 "chosen_text, created_at, updated_at",
                 13, "id");
    tx.commit();
    return copier.counts();
}

}  // namespace pb::service
