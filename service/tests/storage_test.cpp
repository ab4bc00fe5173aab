// The storage underneath the endpoints: schema versions, values through parameters, and
// /health when the database cannot be reached.
#include "harness.h"
#include "migrations.h"
#include "store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pb::service::testing {
namespace {

std::vector<std::int64_t> versions(const TestDatabase& db)
{
    Database raw(parse_database_url(db.url()), 1);
    Rows rows = raw.connection()->run("SELECT version FROM schema_migrations ORDER BY version");
    std::vector<std::int64_t> out;
    while (rows.next())
        out.push_back(rows.integer(0));
    return out;
}

std::vector<std::int64_t> all_versions()
{
    std::vector<std::int64_t> out;
    for (int v = 1; v <= schema_version(); ++v)
        out.push_back(v);
    return out;
}

TEST(Storage, InstancesStartingTogetherApplyEachMigrationOnce)
{
    TestDatabase db;
    std::vector<std::thread> starting;
    for (int i = 0; i < 4; ++i)
        starting.emplace_back([&db] {
            try {
                Store store(parse_database_url(db.url()), 1);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    for (std::thread& t : starting)
        t.join();
    EXPECT_EQ(versions(db), all_versions());
    Store again(parse_database_url(db.url()), 1);
    EXPECT_EQ(versions(db), all_versions());
}

// A database from before versions were recorded: its tables stay, the later steps apply.
TEST(Storage, AnUnversionedSqliteDatabaseIsUpgradedInPlace)
{
    TestDatabase db(TestDatabase::Backend::sqlite);
    const DatabaseUrl url = parse_database_url(db.url());
    std::int64_t account = 0;
    {
        Store store(url, 1);
        account = store.create_account("old", "hash-of-an-old-key", 1);
        Database raw(url, 1);
        raw.connection()->run_script(
            "DROP TABLE schema_migrations; DROP INDEX one_operator_account; DROP INDEX one_pending_drip_per_fan; "
            "DROP INDEX feedback_examples;");
    }
    Store store(url, 1);
    EXPECT_EQ(versions(db), all_versions());
    ASSERT_TRUE(store.find_key("hash-of-an-old-key"));
    EXPECT_EQ(store.find_key("hash-of-an-old-key")->account_id, account);
}

TEST(Storage, ValuesArriveAsTheyWereSent)
{
    TestDatabase db;
    Store store(parse_database_url(db.url()), 2);
    const std::string hash("\x00\x01'\"\xff", 5);
    const std::int64_t account = store.create_account(std::nullopt, hash, 1);
    EXPECT_EQ(store.find_key(hash)->account_id, account);
    EXPECT_FALSE(store.find_key(std::string("\x00\x01", 2)));
    const char* const texts[] = {"'); DROP TABLE creators; --", "$1 ?1 :name @x", "émoji 🙂 and \\ backslash",
                                 "line\nbreak\ttab"};
    for (const char* text : texts) {
        Creator c;
        c.id = text;
        c.name = text;
        c.notes = text;
        const Creator saved = store.save_creator(account, c, 2);
        EXPECT_EQ(saved.name, text);
        EXPECT_EQ(store.find_creator(account, text)->notes, text);
    }
    EXPECT_EQ(store.list_creators(account).size(), std::size(texts));
}

// Writes from many threads at once share commits on SQLite; one that throws undoes only
// its own rows, and its caller alone gets the error.
TEST(Storage, AFailedWriteUndoesOnlyItself)
{
    TestDatabase db;
    Store store(parse_database_url(db.url()), 1);
    Database raw(parse_database_url(db.url()), 8);
    constexpr int threads = 8;
    constexpr int per_thread = 40;
    std::atomic<int> refused{0};
    std::vector<std::thread> writing;
    for (int t = 0; t < threads; ++t)
        writing.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i) {
                const int n = t * per_thread + i;
                // Announced ahead, as requests do, so writes share commits; some announced
                // writes never come and must not hold up the others.
                const auto announced = raw.expect_write();
                if (n % 7 == 3)
                    continue;
                try {
                    raw.write([n](Connection& c) {
                        c.run("INSERT INTO settings(key, value) VALUES($1, 'v')", {"k" + std::to_string(n)});
                        if (n % 5 == 0)
                            throw std::runtime_error("refused");
                    });
                } catch (const std::runtime_error& e) {
                    EXPECT_EQ(std::string(e.what()), "refused");
                    EXPECT_EQ(n % 5, 0);
                    ++refused;
                }
            }
        });
    for (std::thread& t : writing)
        t.join();
    int made = 0;
    int refusals = 0;
    for (int n = 0; n < threads * per_thread; ++n) {
        made += n % 7 == 3 ? 0 : 1;
        refusals += n % 7 != 3 && n % 5 == 0 ? 1 : 0;
    }
    EXPECT_EQ(refused, refusals);
    Rows kept = raw.connection()->run("SELECT key FROM settings");
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(made - refusals));
    while (kept.next())
        EXPECT_NE(std::stoi(kept.text(0).substr(1)) % 5, 0) << kept.text(0);
}

TEST(Storage, HealthSaysWhenTheDatabaseIsOutOfReach)
{
    if (!TestDatabase::postgres())
        GTEST_SKIP() << "an embedded SQLite file cannot go out of reach";
    TestDatabase db;
    TestService svc("", &db);
    const Reply up = svc.get("/health");
    EXPECT_EQ(up.status, 200);
    EXPECT_EQ(up.body["database"], "ok");

    db.cut_off(true);
    const Reply down = svc.get("/health");
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.body["ok"], false);
    EXPECT_EQ(down.body["database"], "unreachable");
    EXPECT_TRUE(down.body.contains("ts"));

    db.cut_off(false);
    EXPECT_EQ(svc.get("/health").status, 200);
    EXPECT_EQ(svc.post("/register", Json{{"name", nullptr}}).status, 200);
}

}  // namespace
}  // namespace pb::service::testing
