/*
 * Drives the updater end to end against a local HTTP server. check fetches the manifest and stores
 * any newer offer; download_and_install fetches the package, checks its minisign signature against
 * the trusted public key and puts it in place of the target through the installer. UpdateServer
 * serves a manifest and a package that can be replaced, with a Serving mode that breaks the
 * download in a chosen way. UpdaterTest gives each test a fresh folder holding an old build under
 * app. The install tests call check first, and after every refusal they confirm that the old build
 * and its folder are untouched.
 */
#include "platform/update_installer.h"
#include "platform/updater.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace pb {
namespace {

using namespace pb::testing;

// How the package is served.
enum class Serving {
    // Sends the package exactly as stored.
    whole,
    truncated,  // announces the whole package, sends half of it and hangs up
    stalled,    // announces the whole package, sends half of it and then nothing
    endless,    // no length announced, and bytes for as long as the client reads
    oversized,  // announces and sends the package with a tail the manifest does not count
};

// The update server: a manifest and one package, both replaceable between requests.
// "/stalled.json" answers its headers and then nothing.
class UpdateServer {
public:
    UpdateServer() {
        // The manifest is copied under the mutex because serve can replace it from the test thread
        // while a server thread is answering.
        server_.routes().Get("/updates/latest.json", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            response.set_content(manifest_.toStdString(), "application/json");
        });
        server_.routes().Get("/stalled.json", [this](const httplib::Request&, httplib::Response& response) {
            // Announces 100 bytes and never writes them, so the client gets headers but no body
            // until hold returns.
            response.set_content_provider(100, "application/json", [this](size_t, size_t, httplib::DataSink&) { return hold(); });
        });
        server_.routes().Get("/packages/parleybird.tar.gz", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            const std::string body = package_.toStdString();
            // The mode is read when the request arrives, so each request follows the latest serve
            // call.
            switch (serving_) {
            case Serving::whole:
                return response.set_content(body, "application/gzip");
            case Serving::oversized:
                // Appends 4096 bytes that the manifest's size does not cover.
                return response.set_content(body + std::string(4096, 'x'), "application/gzip");
            case Serving::truncated:
            case Serving::stalled:
                // body is captured by value because the provider runs after the handler has
                // returned and the lock has been released.
                return response.set_content_provider(body.size(), "application/gzip", [this, body](size_t, size_t, httplib::DataSink& sink) {
                    sink.write(body.data(), body.size() / 2);
                    // Returning false ends the response with only half of the announced length
                    // sent; the stalled mode first holds the connection open.
                    return serving_ == Serving::stalled ? hold() : false;
                });
            case Serving::endless:
                // Each call writes another 64 KiB block with no length announced, and it stops
                // only when a write fails, such as after the client hangs up.
                return response.set_chunked_content_provider("application/gzip", [](size_t, httplib::DataSink& sink) {
                    const std::string block(64 * 1024, 'x');
                    return sink.write(block.data(), block.size());
                });
            }
        });
    }
    // Sets released_ in the destructor body, which runs before the member server_ is destroyed, so
    // a held answer returns instead of sleeping through the server's shutdown.
    ~UpdateServer() { released_ = true; }

    void serve(const QByteArray& manifest, const QByteArray& package, Serving serving = Serving::whole) {
        // Bumping the generation first lets a response held for the previous case return; this is
        // done outside the lock, which hold never takes.
        ++generation_;
        std::lock_guard lock(mutex_);
        manifest_ = manifest;
        package_ = package;
        serving_ = serving;
    }
    QString url(const char* path) const { return server_.origin() + QLatin1String(path); }

private:
    // Sends nothing more until the next case is served or the test is over, then hangs
    // up; a held answer keeps one of the server's few threads.
    bool hold() {
        // For example, a stall held in generation 3 ends, within about 20 ms, once serve moves the
        // generation to 4 or the destructor sets released_.
        const int held_in = generation_;
        while (!released_ && generation_ == held_in) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    }

    LoopbackServer server_;
    std::mutex mutex_;
    QByteArray manifest_;
    QByteArray package_;
    // Atomic because server threads read it without the mutex, in the content providers and in
    // hold.
    std::atomic<Serving> serving_ = Serving::whole;
    std::atomic<bool> released_ = false;
    std::atomic<int> generation_ = 0;
};

class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest() {
        // Each test starts with app/ holding a file with the text old build, which every refusal
        // must leave in place.
        QDir(folder_.path()).mkpath(QStringLiteral("app"));
        target_ = folder_.filePath(QStringLiteral("app/parleybird"));
        write_file(target_, "old build\n");
        use_endpoint(server_.url("/updates/latest.json"));
    }

    void use_endpoint(const QString& endpoint) {
        // Rebuilt whenever the endpoint changes; the tests' failure texts tie 2000 to the 2 s
        // check timeout and 1000 to the 1 s download stall limit.
        updater_ = std::make_unique<Updater>(network_, UpdaterSettings{endpoint, trusted_.public_file_text(), QStringLiteral("0.18.3"),
                                                                       QStringLiteral("linux-x86_64"), target_, 2000, 1000});
    }

    QString sign(const QByteArray& package, const MinisignKeyPair& key) {
        // Every call overwrites the same file and its .minisig, so each signature is taken right
        // after writing the package it covers.
        const QString file = folder_.filePath(QStringLiteral("signing.tar.gz"));
        write_file(file, package);
        return minisign_sign(key, file);
    }
    // Builds a manifest whose only platform entry is linux-x86_64, the platform the updater is set
    // up with.
    static QByteArray manifest(const char* version, const QString& url, const QString& signature, qint64 size) {
        const QJsonObject download{{QStringLiteral("url"), url},
                                   {QStringLiteral("signature"), signature.toUtf8().toBase64().constData()},
                                   {QStringLiteral("size"), size}};
        return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                         {QStringLiteral("notes"), QStringLiteral("better drafts")},
                                         {QStringLiteral("pub_date"), QStringLiteral("2026-12-01T10:00:00Z")},
                                         {QStringLiteral("platforms"), QJsonObject{{QStringLiteral("linux-x86_64"), download}}}})
            .toJson();
    }

    BridgeAnswer check() {
        return call_and_wait([&](FacilityReply reply) { updater_->check(std::move(reply)); });
    }
    BridgeAnswer download_and_install() {
        FacilityCaller caller{QStringLiteral("panel"), [this](const QString& event, const QJsonValue& payload) {
                                  EXPECT_EQ(event, QStringLiteral("updater://download"));
                                  events_.append(payload.toObject());
                              },
                              {}};
        return call_and_wait([&](FacilityReply reply) { updater_->download_and_install(caller, std::move(reply)); });
    }
    QStringList app_folder() const {
        // Hidden entries are listed too, so a leftover temporary or .previous item is counted.
        return QDir(folder_.filePath(QStringLiteral("app"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // References to keys that live for the whole run; they are initialised first because they are
    // declared first.
    const MinisignKeyPair& trusted_ = test_keys().trusted;
    const MinisignKeyPair& other_ = test_keys().other;
    QTemporaryDir folder_;
    QString target_;
    UpdateServer server_;
    QNetworkAccessManager network_;
    // Declared after network_ and server_, so it is destroyed before them; use_endpoint replaces
    // it.
    std::unique_ptr<Updater> updater_;
    QList<QJsonObject> events_;
};

const QByteArray new_build = "new build\n";

TEST_F(UpdaterTest, InstallsASignedNewerReleaseWithProgressEvents) {
    const QByteArray package = make_tar_gz({{QStringLiteral("parleybird"), new_build}});
    // The manifest's size equals the package length, so the size check passes.
    server_.serve(manifest("0.19.0", server_.url("/packages/parleybird.tar.gz"), sign(package, trusted_), package.size()), package);

    const BridgeAnswer offer = check();
    ASSERT_TRUE(offer.ok) << offer.error.toStdString();
    // The offer renames pub_date to pubDate and adds the running version as currentVersion.
    EXPECT_EQ(offer.value.toObject(), (QJsonObject{{QStringLiteral("version"), QStringLiteral("0.19.0")},
                                                   {QStringLiteral("currentVersion"), QStringLiteral("0.18.3")},
                                                   {QStringLiteral("notes"), QStringLiteral("better drafts")},
                                                   {QStringLiteral("pubDate"), QStringLiteral("2026-12-01T10:00:00Z")}}));

    const BridgeAnswer installed = download_and_install();
    ASSERT_TRUE(installed.ok) << installed.error.toStdString();
    EXPECT_TRUE(installed.value.isNull());
    EXPECT_EQ(read_file(target_), new_build);
    EXPECT_TRUE(QFileInfo(target_).isExecutable());
    // The replaced build stays until the new one has started.
    EXPECT_EQ(app_folder(), (QStringList{QStringLiteral("parleybird"), QStringLiteral("parleybird.previous")}));
    // previous_install gives the .previous path that sits beside the target.
    EXPECT_EQ(read_file(previous_install(target_)), "old build\n");

    // At least Started, one Progress and Finished.
    ASSERT_GE(events_.size(), 3);
    EXPECT_EQ(events_.first(), (QJsonObject{{QStringLiteral("event"), QStringLiteral("Started")},
                                            {QStringLiteral("contentLength"), package.size()}}));
    EXPECT_EQ(events_.last(), (QJsonObject{{QStringLiteral("event"), QStringLiteral("Finished")}}));
    qint64 received = 0;
    // Every event between the first and the last must be Progress, and their chunk lengths must
    // add up to the length announced in Started, with no chunk missed or counted twice.
    for (qsizetype i = 1; i + 1 < events_.size(); ++i) {
        EXPECT_EQ(events_[i].value(QStringLiteral("event")).toString(), QStringLiteral("Progress"));
        received += events_[i].value(QStringLiteral("chunkLength")).toInteger();
    }
    EXPECT_EQ(received, package.size());
}

TEST_F(UpdaterTest, RefusesBadPackagesAndInstallsNothing) {
    const QByteArray package = make_tar_gz({{QStringLiteral("parleybird"), new_build}});
    // The tampered case announces this archive's own size, so the download completes and only the
    // signature, taken over the untouched package, can fail.
    QByteArray tampered = make_tar_gz({{QStringLiteral("parleybird"), "evil build\n"}});
    // Signed and served whole but not an archive, so only the install step can refuse it.
    const QByteArray not_a_package = "#!/bin/sh\necho signed but not a package\n";
    const QString package_url = server_.url("/packages/parleybird.tar.gz");
    // Each case pairs a manifest with what the server actually sends; error holds only the start
    // of the expected message where the rest varies.
    const struct {
        const char* what;
        QByteArray manifest;
        QByteArray served;
        Serving serving;
        const char* error;
    } cases[] = {
        {"tampered", manifest("0.19.0", package_url, sign(package, trusted_), tampered.size()), tampered, Serving::whole, "update refused: "},
        {"wrong key", manifest("0.19.0", package_url, sign(package, other_), package.size()), package, Serving::whole,
         "update refused: the update was signed with another key"},
        {"no signature", manifest("0.19.0", package_url, QString(), package.size()), package, Serving::whole,
         "update refused: the update has no signature"},
        {"truncated", manifest("0.19.0", package_url, sign(package, trusted_), package.size()), package, Serving::truncated,
         "update download "},
        {"stalled", manifest("0.19.0", package_url, sign(package, trusted_), package.size()), package, Serving::stalled,
         "update download failed: the download stalled: nothing received for 1 s"},
        {"longer than announced", manifest("0.19.0", package_url, sign(package, trusted_), package.size()), package, Serving::oversized,
         "update download failed: the download is larger than the "},
        {"endless", manifest("0.19.0", package_url, sign(package, trusted_), package.size()), package, Serving::endless,
         "update download failed: the download is larger than the "},
        {"not a package", manifest("0.19.0", package_url, sign(not_a_package, trusted_), not_a_package.size()), not_a_package,
         Serving::whole, "update install failed: "},
    };
    for (const auto& c : cases) {
        // Serving the next case also releases a response that is still held from the case before.
        server_.serve(c.manifest, c.served, c.serving);
        // check has to succeed first, because download_and_install only works on a stored offer.
        const BridgeAnswer offer = check();
        ASSERT_TRUE(offer.ok) << c.what << ": " << offer.error.toStdString();
        const BridgeAnswer answer = download_and_install();
        EXPECT_FALSE(answer.ok) << c.what;
        EXPECT_TRUE(answer.error.startsWith(QString::fromUtf8(c.error))) << c.what << ": " << answer.error.toStdString();
        // Nothing may be left behind: the target keeps the old text, and no .previous or partial
        // file remains beside it.
        EXPECT_EQ(read_file(target_), "old build\n") << c.what;
        EXPECT_EQ(app_folder(), QStringList{QStringLiteral("parleybird")}) << c.what;
    }
}

TEST_F(UpdaterTest, OffersNothingThatIsNotNewer) {
    const QByteArray package = make_tar_gz({{QStringLiteral("parleybird"), new_build}});
    // An equal version and an older one.
    for (const char* version : {"0.18.3", "0.18.2"}) {
        server_.serve(manifest(version, server_.url("/packages/parleybird.tar.gz"), sign(package, trusted_), package.size()), package);
        const BridgeAnswer answer = check();
        ASSERT_TRUE(answer.ok) << version;
        // A null value means that no update is offered.
        EXPECT_TRUE(answer.value.isNull()) << version;
        const BridgeAnswer install = download_and_install();
        // An answer that is not newer leaves no offer, so installing still asks for a check.
        EXPECT_EQ(install.error, QStringLiteral("no update to install: check for an update first")) << version;
        EXPECT_EQ(read_file(target_), "old build\n");
    }
}

TEST_F(UpdaterTest, CheckFailuresAreReported) {
    // An HTML body is answered with status 200 but is not a manifest.
    server_.serve("<html>maintenance</html>", {});
    EXPECT_TRUE(check().error.startsWith(QStringLiteral("update check failed: malformed update answer")));
    use_endpoint(server_.url("/nothing-here.json"));
    // A path with no route gets a 404 from httplib.
    EXPECT_TRUE(check().error.startsWith(QStringLiteral("update check failed: the server answered 404")));
    use_endpoint(server_.url("/stalled.json"));
    // stalled.json never sends its body, so the 2000 ms check limit ends the wait.
    EXPECT_EQ(check().error, QStringLiteral("update check failed: no answer from the update server within 2 s"));
}

// A build without an update channel asks nobody and says so: the answer comes at once,
// before any event loop could have carried a request.
TEST_F(UpdaterTest, NoEndpointMeansNoCheck) {
    use_endpoint(QString());
    std::optional<BridgeAnswer> answer;
    updater_->check([&answer](const BridgeAnswer& a) { answer = a; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->error, QStringLiteral("updates are not set up for this build"));
    // Without a successful check there is no offer to install.
    EXPECT_EQ(download_and_install().error, QStringLiteral("no update to install: check for an update first"));
}

TEST(UpdateInstaller, ReplacesABundleFolderWhole) {
    QTemporaryDir folder;
    const QString bundle = folder.filePath(QStringLiteral("parleybird.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    write_file(bundle + QStringLiteral("/Contents/MacOS/parleybird"), "old");
    write_file(bundle + QStringLiteral("/Contents/Info.plist"), "old plist");
    // Only the executable is in the new bundle, so Info.plist's absence afterwards shows that the
    // folder is swapped whole rather than merged; entries ending in / are folders.
    const QByteArray package = make_tar_gz({{QStringLiteral("parleybird.app/"), {}},
                                            {QStringLiteral("parleybird.app/Contents/"), {}},
                                            {QStringLiteral("parleybird.app/Contents/MacOS/"), {}},
                                            {QStringLiteral("parleybird.app/Contents/MacOS/parleybird"), "new"}});
    const QString package_file = folder.filePath(QStringLiteral("update.tar.gz"));
    write_file(package_file, package);
    // nullopt means success; otherwise the optional carries the error text.
    ASSERT_EQ(install_update_package(package_file, bundle), std::nullopt);
    EXPECT_EQ(read_file(bundle + QStringLiteral("/Contents/MacOS/parleybird")), "new");
    EXPECT_FALSE(QFile::exists(bundle + QStringLiteral("/Contents/Info.plist")));
    // The replaced bundle is kept whole beside the new one, under its name with .previous
    // appended.
    EXPECT_EQ(read_file(bundle + QStringLiteral(".previous/Contents/Info.plist")), "old plist");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("parleybird.app"), QStringLiteral("parleybird.app.previous"), QStringLiteral("update.tar.gz")}));
    // Removes the kept .previous folder.
    discard_previous_install(bundle);
    EXPECT_FALSE(QFile::exists(bundle + QStringLiteral(".previous")));
}

TEST(UpdateInstaller, RefusesPackagesThatDoNotFit) {
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> entries;
        const char* error;
    } cases[] = {
        {"climbs out", {{QStringLiteral("../parleybird"), "evil"}}, "the package holds an unsafe path"},
        {"absolute", {{QStringLiteral("/tmp/parleybird"), "evil"}}, "the package holds an unsafe path"},
        {"unrelated entries", {{QStringLiteral("a"), "1"}, {QStringLiteral("b"), "2"}}, "the package does not contain parleybird"},
        {"folder for a file", {{QStringLiteral("parleybird/"), {}}}, "is not the same kind of item"},
    };
    // Each case gets a fresh folder, so leftovers from one case cannot hide in the next, and
    // contains allows extra text around the expected message.
    for (const auto& c : cases) {
        QTemporaryDir folder;
        QDir().mkpath(folder.filePath(QStringLiteral("app")));
        const QString target = folder.filePath(QStringLiteral("app/parleybird"));
        write_file(target, "old");
        const QString package_file = folder.filePath(QStringLiteral("update.tar.gz"));
        write_file(package_file, make_tar_gz(c.entries));
        const auto error = install_update_package(package_file, target);
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_TRUE(error->contains(QString::fromUtf8(c.error))) << c.what << ": " << error->toStdString();
        EXPECT_EQ(read_file(target), "old") << c.what;
        // After a refusal nothing extra sits beside app or inside it, not even a .previous copy.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{QStringLiteral("app"), QStringLiteral("update.tar.gz")}))
            << c.what;
        EXPECT_EQ(QDir(folder.filePath(QStringLiteral("app"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("parleybird")})
            << c.what;
    }
}

}  // namespace
}  // namespace pb
