/*
 * Tests SettingsStore, which keeps a JSON object backed by settings.json in a folder. set changes
 * it in memory and an auto-save timer writes it soon after; save and merge write at once. A save
 * hook called before the final rename lets tests fail or end the process at that point and show
 * the old file stays whole. Once a corrupt file is loaded, every write is refused until reload
 * reads a valid file or reset moves the bad one aside.
 */
#include "platform/settings_store.h"
#include "test_support.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace pb {
namespace {

using namespace pb::testing;

// Runs a local event loop for the given time so timer-driven auto-saves can fire; without it no
// auto-save could happen inside a test.
void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Yields an empty object when the file is missing or holds no valid JSON object.
QJsonObject file_object(const QString& path) { return QJsonDocument::fromJson(read_file(path)).object(); }

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder_;
    QString path() const { return folder_.filePath(QStringLiteral("settings.json")); }
    // Hidden is included so a leftover temporary file starting with a dot would also be caught.
    QStringList files() const { return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SettingsStoreTest, FreshStoreReadsEmptyAndWritesNothingUntilASave) {
    SettingsStore store(folder_.path());
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_TRUE(store.get(QStringLiteral("config")).value().isNull());
    // Three auto-save delays give any pending save ample time to run, so an empty folder shows
    // none was scheduled.
    run_events_for(SettingsStore::auto_save_delay_ms * 3);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SettingsStoreTest, SetIsSavedSoonAfterAndSurvivesANewStore) {
    {
        SettingsStore store(folder_.path());
        ASSERT_EQ(store.set(QStringLiteral("first_run_onboarding_done"), true), std::nullopt);
        ASSERT_EQ(store.set(QStringLiteral("config"), QJsonObject{{QStringLiteral("creatorId"), QStringLiteral("7")}}), std::nullopt);
        // Right after set nothing is on disk yet: writing waits for the auto-save timer.
        EXPECT_FALSE(QFile::exists(path()));
        run_events_for(SettingsStore::auto_save_delay_ms * 3);
        EXPECT_TRUE(file_object(path()).value(QStringLiteral("first_run_onboarding_done")).toBool());
    }
    SettingsStore reopened(folder_.path());
    EXPECT_EQ(reopened.get(QStringLiteral("config")).value().toObject().value(QStringLiteral("creatorId")).toString(),
              QStringLiteral("7"));
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    SettingsStore store(folder_.path());
    store.set(QStringLiteral("config"), QStringLiteral("old"));
    ASSERT_EQ(store.save(), std::nullopt);
    const QByteArray old_bytes = read_file(path());

    // Returning false makes save fail after writing the new data but before it replaces
    // settings.json.
    store.set_before_rename([] { return false; });
    store.set(QStringLiteral("config"), QStringLiteral("new"));
    const auto error = store.save();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QStringLiteral("could not save settings file ") + path())) << error->toStdString();
    EXPECT_EQ(read_file(path()), old_bytes);
    // Only settings.json remains, so a failed save removes the data it wrote aside.
    EXPECT_EQ(files(), QStringList{QStringLiteral("settings.json")});

    // An empty hook removes the failure, and the next save writes the "new" value still held in
    // memory.
    store.set_before_rename({});
    ASSERT_EQ(store.save(), std::nullopt);
    EXPECT_EQ(file_object(path()).value(QStringLiteral("config")).toString(), QStringLiteral("new"));
}

TEST_F(SettingsStoreTest, MergeAppliesOneChangeSetAndSavesBeforeItReturns) {
    SettingsStore store(folder_.path());
    store.set(QStringLiteral("config"), QJsonObject{{QStringLiteral("creatorId"), QStringLiteral("7")},
                                                    {QStringLiteral("token"), QStringLiteral("old")},
                                                    {QStringLiteral("extra"), true}});
    const auto merged = store.merge(QStringLiteral("config"),
                                    QJsonObject{{QStringLiteral("creatorId"), QStringLiteral("8")}, {QStringLiteral("autoSend"), true}},
                                    {QStringLiteral("token"), QStringLiteral("password")});
    ASSERT_TRUE(merged.is_ok()) << merged.error().toStdString();
    const QJsonObject expected{{QStringLiteral("creatorId"), QStringLiteral("8")},
                               {QStringLiteral("extra"), true},
                               {QStringLiteral("autoSend"), true}};
    EXPECT_EQ(merged.value(), expected);
    // On disk already, with no event loop run: the caller's answer means the file holds it.
    EXPECT_EQ(file_object(path()).value(QStringLiteral("config")).toObject(), expected);

    // A second change set keeps what the first one wrote.
    ASSERT_TRUE(store.merge(QStringLiteral("config"), QJsonObject{{QStringLiteral("baseUrl"), QString()}}, {}).is_ok());
    EXPECT_EQ(file_object(path()).value(QStringLiteral("config")).toObject().value(QStringLiteral("creatorId")).toString(),
              QStringLiteral("8"));
}

TEST_F(SettingsStoreTest, MergeOverAValueThatIsNoObjectStartsFromAnEmptyOne) {
    SettingsStore store(folder_.path());
    // A non-object value is replaced, not merged into, as the result holds only the key a.
    store.set(QStringLiteral("config"), QStringLiteral("garbage"));
    const auto merged = store.merge(QStringLiteral("config"), QJsonObject{{QStringLiteral("a"), 1}}, {});
    ASSERT_TRUE(merged.is_ok());
    EXPECT_EQ(merged.value(), (QJsonObject{{QStringLiteral("a"), 1}}));
}

TEST_F(SettingsStoreTest, AFailedMergeLeavesTheObjectAsItWasInMemoryAndOnDisk) {
    SettingsStore store(folder_.path());
    const QJsonObject old{{QStringLiteral("creatorId"), QStringLiteral("7")}};
    store.set(QStringLiteral("config"), old);
    ASSERT_EQ(store.save(), std::nullopt);
    // With the hook failing, merge must undo its change in memory as well as leave the file alone.
    store.set_before_rename([] { return false; });
    const auto merged = store.merge(QStringLiteral("config"), QJsonObject{{QStringLiteral("creatorId"), QStringLiteral("8")}}, {});
    ASSERT_FALSE(merged.is_ok());
    EXPECT_TRUE(merged.error().startsWith(QStringLiteral("could not save settings file "))) << merged.error().toStdString();
    EXPECT_EQ(store.get(QStringLiteral("config")).value().toObject(), old);
    EXPECT_EQ(file_object(path()).value(QStringLiteral("config")).toObject(), old);
    // A merge on a key that did not exist fails the same way and leaves the key unset.
    EXPECT_FALSE(store.merge(QStringLiteral("fresh"), QJsonObject{{QStringLiteral("a"), 1}}, {}).is_ok());
    EXPECT_TRUE(store.get(QStringLiteral("fresh")).value().isNull());
}

TEST_F(SettingsStoreTest, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole) {
    // The fast style forks without starting the binary again, so the child runs the block
    // directly.
    GTEST_FLAG_SET(death_test_style, "fast");
    {
        SettingsStore store(folder_.path());
        store.set(QStringLiteral("config"), QStringLiteral("old"));
        ASSERT_EQ(store.save(), std::nullopt);
    }
    EXPECT_EXIT(
        {
            SettingsStore store(folder_.path());
            store.set_before_rename([] {
                ::_exit(7);
                // Never reached, since _exit does not return; it only gives the hook its bool
                // return type.
                return true;
            });
            store.set(QStringLiteral("config"), QString(100000, QLatin1Char('n')));
            store.save();
        },
        ::testing::ExitedWithCode(7), "");
    SettingsStore after(folder_.path());
    ASSERT_EQ(after.load(), std::nullopt);
    EXPECT_EQ(after.get(QStringLiteral("config")).value().toString(), QStringLiteral("old"));
}

TEST_F(SettingsStoreTest, ACorruptFileIsReportedAndNeverOverwritten) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"torn", R"({"config": {"baseUrl": "http://127.0)"}, {"array", "[1, 2]"}, {"binary", QByteArray("\xff\xfe\x00{", 4)}};
    for (const auto& c : cases) {
        write_file(path(), c.bytes);
        SettingsStore store(folder_.path());
        const auto error = store.load();
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_TRUE(error->contains(QStringLiteral("settings file %1 is not valid JSON: ").arg(path()))) << error->toStdString();
        EXPECT_FALSE(store.get(QStringLiteral("config")).is_ok()) << c.what;
        // set, clear and save must all refuse while the loaded file is corrupt, so no write can
        // replace the bytes still on disk.
        EXPECT_TRUE(store.set(QStringLiteral("config"), 1).has_value()) << c.what;
        EXPECT_TRUE(store.clear().has_value()) << c.what;
        EXPECT_TRUE(store.save().has_value()) << c.what;
        store.flush();
        run_events_for(SettingsStore::auto_save_delay_ms * 2);
        // After flush and two auto-save delays the file holds exactly its original bytes, so no
        // write reached it.
        EXPECT_EQ(read_file(path()), c.bytes) << c.what;

        write_file(path(), R"({"config": {"creatorId": "3"}})");
        // reload reads a valid file and lifts the refusal, and the store then holds the single key
        // config.
        EXPECT_EQ(store.reload(), std::nullopt) << c.what;
        EXPECT_EQ(store.contents().value().size(), 1) << c.what;
    }
}

TEST_F(SettingsStoreTest, ResetMovesACorruptFileAsideAndStartsEmpty) {
    const QByteArray corrupt = "{\"config\": ";
    write_file(path(), corrupt);
    SettingsStore store(folder_.path());
    ASSERT_TRUE(store.load().has_value());
    ASSERT_EQ(store.reset(), std::nullopt);
    EXPECT_TRUE(file_object(path()).isEmpty());
    // The corrupt file is renamed with a suffix beginning "corrupt-", so exactly one match here
    // holds the original bytes.
    const QStringList aside = QDir(folder_.path()).entryList({QStringLiteral("settings.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(folder_.filePath(aside.first())), corrupt);
    // After reset the store takes writes again.
    EXPECT_EQ(store.set(QStringLiteral("a"), 1), std::nullopt);
}

TEST_F(SettingsStoreTest, ReloadDropsUnsavedChangesAndReadsTheFile) {
    write_file(path(), R"({"a": 1})");
    SettingsStore store(folder_.path());
    store.set(QStringLiteral("b"), 2);
    // The file is changed behind the store while its own change to b has not yet been written.
    write_file(path(), R"({"a": 3})");
    ASSERT_EQ(store.reload(), std::nullopt);
    EXPECT_EQ(store.contents().value(), (QJsonObject{{QStringLiteral("a"), 3}}));
    // Waiting past the auto-save delay shows reload also dropped the save that set had scheduled,
    // so b is never written back.
    run_events_for(SettingsStore::auto_save_delay_ms * 3);
    EXPECT_EQ(file_object(path()), (QJsonObject{{QStringLiteral("a"), 3}}));
}

}  // namespace
}  // namespace pb
