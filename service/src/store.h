#pragma once

#include "database.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pb::service {

struct KeyOwner {
    std::int64_t account_id = 0;
    bool is_operator = false;
};

struct Creator {
    std::string id;
    std::string name;
    std::string niche;
    std::string voice_traits;
    std::string banned_words;
    std::string notes;
    double confidence_multiplier = 1.0;
};

struct Fan {
    std::string fan_id;
    std::string display_name;
    std::int64_t last_message_at = 0;
    std::int64_t message_count = 0;
    std::int64_t ppv_requests = 0;
};

// What drafting a reply to one fan reads, read together (on SQLite, from one snapshot).
struct DraftingInputs {
    // None when the account has no creator by that id.
    std::optional<Creator> creator;
    // None before the fan's first message.
    std::optional<Fan> fan;
    // The replies the chatter wrote instead of a draft, newest first.
    std::vector<std::string> own_replies;
    // The drafts the chatter approved and sent, newest first, each once.
    std::vector<std::string> picked_replies;
    // The service's settings (the provider).
    std::map<std::string, std::string> settings;
};

// How many own and picked replies a draft quotes, decided from the settings read first:
// none when no model will see them.
using ExampleLimit = std::function<int(const std::map<std::string, std::string>& settings)>;

// Settings to write: a value sets the key, none removes it.
using SettingValues = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct NewSuggestion {
    std::string id;
    std::string creator_id;
    std::string fan_id;
    std::optional<std::string> fan_name;
    std::string fan_message;
    std::string variants_json;
    int variant_count = 0;
    bool asks_for_paid_content = false;
};

struct SuggestionRef {
    std::string creator_id;
    int variant_count = 0;
};

struct NewFeedback {
    std::string suggestion_id;
    std::string creator_id;
    std::string action;
    std::optional<std::int64_t> chosen_variant_idx;
    std::optional<std::string> chosen_text;
    std::optional<std::string> edited_text;
};

struct Stats {
    std::int64_t today = 0;
    std::int64_t last_7_days = 0;
    std::int64_t total = 0;
    std::int64_t fan_count = 0;
    double approve_rate = 0;
    double usable_rate = 0;
};

struct Drip {
    std::string id;
    std::string creator_id;
    std::string fan_id;
    std::string display_name;
    std::string bucket;
    std::int64_t dormancy_days = 0;
    std::string spend_tier;
    std::string language;
    std::vector<std::string> variants;
    std::string status;
};

struct ScanWindow {
    std::int64_t now = 0;
    std::int64_t min_days = 7;
    std::int64_t max_days = 90;
    std::int64_t cooldown_days = 7;
    std::int64_t max = 5;
};

// Builds a drip's openers and descriptive fields for one dormant fan.
using DripMaker = std::function<Drip(const Fan& fan, std::int64_t dormancy_days)>;

// All persistent state, in SQLite or PostgreSQL. Every query that touches an account's
// records names the account, which is what keeps accounts apart. Each operation takes a
// connection of its own; writes are short transactions, so several instances on one
// PostgreSQL see each other's committed work.
class Store {
public:
    // Migrates the schema; connections: at most this many at once (the worker threads).
    Store(const DatabaseUrl& url, std::size_t connections);

    bool reachable() { return db_.reachable(); }
    std::string description() const { return db_.description(); }

    // Accounts and keys.
    std::int64_t create_account(const std::optional<std::string>& name, const std::string& key_hash,
                                std::int64_t now);
    std::optional<KeyOwner> find_key(const std::string& key_hash);
    // The operator's own account, created on first login; the new token becomes one of its keys.
    void add_operator_token(const std::string& key_hash, std::int64_t now);

    // Creators.
    std::vector<Creator> list_creators(std::int64_t account);
    std::optional<Creator> find_creator(std::int64_t account, const std::string& id);
    // Replaces the profile when the id exists (its calibration stays).
    Creator save_creator(std::int64_t account, const Creator& profile, std::int64_t now);

    // Suggestions, feedback, stats.
    // Announces the write a request will make soon (see Database::expect_write).
    std::unique_ptr<SqliteWriter::Expected> expect_write() { return db_.expect_write(); }
    DraftingInputs drafting_inputs(std::int64_t account, const std::string& creator_id, const std::string& fan_id,
                                   const ExampleLimit& example_limit);
    void record_suggestion(std::int64_t account, const NewSuggestion& suggestion, std::int64_t now);
    std::optional<SuggestionRef> find_suggestion(std::int64_t account, const std::string& id);
    // Records the feedback and returns the creator's new calibration multiplier.
    double record_feedback(std::int64_t account, const NewFeedback& feedback, std::int64_t now);
    Stats stats(std::int64_t account, const std::string& creator_id, std::int64_t now);

    // Win-back drips.
    std::vector<Drip> pending_drips(std::int64_t account, const std::string& creator_id);
    std::vector<Drip> create_drips(std::int64_t account, const std::string& creator_id, const ScanWindow& window,
                                   const DripMaker& make);
    // False when no such drip belongs to the account.
    bool close_drip(std::int64_t account, const std::string& drip_id, const std::string& status,
                    const std::optional<std::string>& chosen_text, std::int64_t now);

    // Service settings (the provider).
    std::map<std::string, std::string> settings();
    // Writes `values` all at once; an empty value removes the key. `first` is written before
    // them only by the change that stores its first key (which must be absent until then):
    // what applied before anything was saved, kept by the first save alone even when several
    // run at once. Answers every setting as it stands once written, read in the same
    // transaction.
    std::map<std::string, std::string> set_settings(const SettingValues& values, const SettingValues& first = {});

private:
    Database db_;
    // Keys found so far. A key's owner never changes and no key is ever removed, so once
    // found it needs no further read; an unknown key is looked up every time, as another
    // instance may have just made it.
    std::shared_mutex known_keys_mutex_;
    std::unordered_map<std::string, KeyOwner> known_keys_;
};

}  // namespace pb::service
