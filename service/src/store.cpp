#include "store.h"

namespace pb::service {
namespace {

const char* const schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  name TEXT,
  is_operator INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS api_keys (
  key_hash BLOB PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  is_operator INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS creators (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  niche TEXT NOT NULL DEFAULT '',
  voice_traits TEXT NOT NULL DEFAULT '',
  banned_words TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  confidence_multiplier REAL NOT NULL DEFAULT 1.0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, id)
);
CREATE TABLE IF NOT EXISTS fans (
  account_id INTEGER NOT NULL,
  creator_id TEXT NOT NULL,
  fan_id TEXT NOT NULL,
  display_name TEXT,
  first_message_at INTEGER NOT NULL,
  last_message_at INTEGER NOT NULL,
  message_count INTEGER NOT NULL DEFAULT 0,
  ppv_requests INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, creator_id, fan_id),
  FOREIGN KEY (account_id, creator_id) REFERENCES creators(account_id, id)
);
CREATE TABLE IF NOT EXISTS suggestions (
  id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  creator_id TEXT NOT NULL,
  fan_id TEXT NOT NULL,
  fan_message TEXT NOT NULL,
  variants TEXT NOT NULL,
  variant_count INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  FOREIGN KEY (account_id, creator_id) REFERENCES creators(account_id, id)
);
CREATE INDEX IF NOT EXISTS suggestions_by_creator ON suggestions(account_id, creator_id, created_at);
CREATE TABLE IF NOT EXISTS feedback (
  id INTEGER PRIMARY KEY,
  suggestion_id TEXT NOT NULL REFERENCES suggestions(id),
  account_id INTEGER NOT NULL,
  creator_id TEXT NOT NULL,
  action TEXT NOT NULL,
  chosen_variant_idx INTEGER,
  chosen_text TEXT,
  edited_text TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS feedback_by_creator ON feedback(account_id, creator_id, created_at);
CREATE TABLE IF NOT EXISTS drips (
  id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  creator_id TEXT NOT NULL,
  fan_id TEXT NOT NULL,
  display_name TEXT NOT NULL,
  bucket TEXT NOT NULL,
  dormancy_days INTEGER NOT NULL,
  spend_tier TEXT NOT NULL,
  language TEXT NOT NULL,
  variants TEXT NOT NULL,
  status TEXT NOT NULL,
  chosen_text TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS drips_by_fan ON drips(account_id, creator_id, fan_id, created_at);
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

Creator read_creator(const Statement& row)
{
    return Creator{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.real(6)};
}

const char* const creator_columns =
    "SELECT id, name, niche, voice_traits, banned_words, notes, confidence_multiplier FROM creators ";

}  // namespace

Store::Store(const std::filesystem::path& file) : db_(file)
{
    db_.exec(schema);
}

std::int64_t Store::create_account(const std::optional<std::string>& name, const std::string& key_hash,
                                   std::int64_t now)
{
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    db_.prepare("INSERT INTO accounts(name, created_at) VALUES(?, ?)").bind(1, name).bind(2, now).run();
    const std::int64_t account = db_.last_insert_id();
    db_.prepare("INSERT INTO api_keys(key_hash, account_id, created_at) VALUES(?, ?, ?)")
        .bind_blob(1, key_hash)
        .bind(2, account)
        .bind(3, now)
        .run();
    tx.commit();
    return account;
}

std::optional<KeyOwner> Store::find_key(const std::string& key_hash)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare("SELECT account_id, is_operator FROM api_keys WHERE key_hash = ?");
    q.bind_blob(1, key_hash);
    if (!q.step())
        return std::nullopt;
    return KeyOwner{q.integer(0), q.integer(1) != 0};
}

void Store::add_operator_token(const std::string& key_hash, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement find = db_.prepare("SELECT id FROM accounts WHERE is_operator = 1 ORDER BY id LIMIT 1");
    std::int64_t account = 0;
    if (find.step()) {
        account = find.integer(0);
    } else {
        db_.prepare("INSERT INTO accounts(name, is_operator, created_at) VALUES('operator', 1, ?)").bind(1, now).run();
        account = db_.last_insert_id();
    }
    db_.prepare("INSERT INTO api_keys(key_hash, account_id, is_operator, created_at) VALUES(?, ?, 1, ?)")
        .bind_blob(1, key_hash)
        .bind(2, account)
        .bind(3, now)
        .run();
    tx.commit();
}

std::vector<Creator> Store::list_creators(std::int64_t account)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare(std::string(creator_columns) + "WHERE account_id = ? ORDER BY created_at, id");
    q.bind(1, account);
    std::vector<Creator> out;
    while (q.step())
        out.push_back(read_creator(q));
    return out;
}

std::optional<Creator> Store::find_creator(std::int64_t account, const std::string& id)
{
    std::lock_guard lock(mutex_);
    return creator_row(account, id);
}

std::optional<Creator> Store::creator_row(std::int64_t account, const std::string& id)
{
    Statement q = db_.prepare(std::string(creator_columns) + "WHERE account_id = ? AND id = ?");
    q.bind(1, account).bind(2, id);
    if (!q.step())
        return std::nullopt;
    return read_creator(q);
}

Creator Store::save_creator(std::int64_t account, const Creator& profile, std::int64_t now)
{
    std::lock_guard lock(mutex_);
    db_.prepare(R"sql(
        INSERT INTO creators(account_id, id, name, niche, voice_traits, banned_words, notes, created_at, updated_at)
        VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)
        ON CONFLICT(account_id, id) DO UPDATE SET
          name = excluded.name, niche = excluded.niche, voice_traits = excluded.voice_traits,
          banned_words = excluded.banned_words, notes = excluded.notes, updated_at = excluded.updated_at)sql")
        .bind(1, account)
        .bind(2, profile.id)
        .bind(3, profile.name)
        .bind(4, profile.niche)
        .bind(5, profile.voice_traits)
        .bind(6, profile.banned_words)
        .bind(7, profile.notes)
        .bind(8, now)
        .bind(9, now)
        .run();
    return *creator_row(account, profile.id);
}

std::optional<std::string> Store::setting(const std::string& key)
{
    std::lock_guard lock(mutex_);
    Statement q = db_.prepare("SELECT value FROM settings WHERE key = ?");
    q.bind(1, key);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

void Store::set_settings(const std::vector<std::pair<std::string, std::optional<std::string>>>& values)
{
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    for (const auto& [key, value] : values) {
        if (value) {
            db_.prepare("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
                .bind(1, key)
                .bind(2, *value)
                .run();
        } else {
            db_.prepare("DELETE FROM settings WHERE key = ?").bind(1, key).run();
        }
    }
    tx.commit();
}

}  // namespace pb::service
