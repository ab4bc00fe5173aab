/*
 * Shared helpers for the platform tests. They run a facility call under a local Qt event loop
 * until it answers, and they make minisign key pairs and signatures by running the minisign
 * command. They also build .tar.gz archives in memory with libarchive, serve HTTP from a
 * cpp-httplib server on a background thread, and read and write whole files. test_keys builds its
 * two key pairs on the first call, inside one temporary folder that lasts for the rest of the run.
 * The signing helpers read their results back through read_file.
 */
#include "test_support.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pb::testing {

BridgeAnswer call_and_wait(const std::function<void(FacilityReply)>& operation) {
    std::optional<BridgeAnswer> answer;
    QEventLoop loop;
    // The timer quits the same loop, so an operation that never answers ends the wait after 10 s
    // instead of hanging the run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    operation([&](const BridgeAnswer& a) {
        EXPECT_FALSE(answer.has_value()) << "answered twice";
        answer = a;
        loop.quit();
    });
    // An operation may answer before it returns, and quitting a loop that is not yet running does
    // not stop a later exec, so the loop is started only while no answer has come in.
    if (!answer) loop.exec();
    if (!answer) {
        ADD_FAILURE() << "no answer within 10 s";
        return BridgeAnswer::failure(QStringLiteral("no answer"));
    }
    return *answer;
}

BridgeAnswer call_and_wait(const FacilityRegistry& registry, const QString& name, const QJsonObject& args,
                           const FacilityCaller& caller) {
    return call_and_wait([&](FacilityReply reply) { registry.call(name, args, caller, std::move(reply)); });
}

static QByteArray run_minisign(const QStringList& arguments) {
    QProcess minisign;
    minisign.start(QStringLiteral("minisign"), arguments);
    // Closing stdin gives minisign end of input rather than leaving it waiting for typed input.
    minisign.closeWriteChannel();
    const bool finished = minisign.waitForFinished(20000);
    // A failed run only records a failure; the caller still gets whatever minisign wrote to
    // standard output.
    EXPECT_TRUE(finished && minisign.exitCode() == 0)
        << "minisign " << arguments.join(' ').toStdString() << ": " << minisign.readAllStandardError().toStdString();
    return minisign.readAllStandardOutput();
}

QString MinisignKeyPair::public_file_text() const { return QString::fromUtf8(read_file(public_file)); }

MinisignKeyPair make_minisign_key(const QString& folder, const QString& name) {
    MinisignKeyPair key{folder + '/' + name + QStringLiteral(".pub"), folder + '/' + name + QStringLiteral(".key")};
    run_minisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"), key.public_file,
                  QStringLiteral("-s"), key.secret_file});
    return key;
}

const TestKeys& test_keys() {
    // Allocated once and never deleted, so the temporary folder and both key files stay for the
    // whole run and every test signs with the same keys.
    static TestKeys* keys = [] {
        auto* made = new TestKeys;
        made->trusted = make_minisign_key(made->folder.path(), QStringLiteral("trusted"));
        made->other = make_minisign_key(made->folder.path(), QStringLiteral("other"));
        return made;
    }();
    return *keys;
}

QString minisign_sign(const MinisignKeyPair& key, const QString& file, bool legacy) {
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-s"), key.secret_file, QStringLiteral("-m"), file,
                          QStringLiteral("-x"), file + QStringLiteral(".minisig")};
    if (legacy) arguments << QStringLiteral("-l");
    run_minisign(arguments);
    return QString::fromUtf8(read_file(file + QStringLiteral(".minisig")));
}

QByteArray make_tar_gz(const QList<QPair<QString, QByteArray>>& entries) {
    // The whole compressed archive has to fit in this 1 MiB buffer; used receives the number of
    // bytes written, and the buffer is trimmed to it at the end.
    QByteArray output(1 << 20, '\0');
    size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_open_memory(writer.get(), output.data(), static_cast<size_t>(output.size()), &used);
    for (const auto& [path, contents] : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        const bool folder = path.endsWith('/');
        archive_entry_set_pathname(entry.get(), path.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
        // Every entry, folder or file, gets mode 0755 (rwxr-xr-x).
        archive_entry_set_perm(entry.get(), 0755);
        archive_entry_set_size(entry.get(), folder ? 0 : contents.size());
        archive_write_header(writer.get(), entry.get());
        if (!folder) archive_write_data(writer.get(), contents.constData(), static_cast<size_t>(contents.size()));
    }
    archive_write_close(writer.get());
    output.resize(static_cast<qsizetype>(used));
    return output;
}

LoopbackServer::LoopbackServer() {
    // Runs before routing for every request, counts it and returns Unhandled so that the routes
    // registered through routes() still answer it.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++hits;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Binding to a free port before the thread starts makes port valid as soon as the constructor
    // returns.
    port = server_.bind_to_any_port("127.0.0.1");
    // The constructor then spins until the listener runs, so a test's first request cannot arrive
    // before the server accepts connections.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    // stop makes listen_after_bind return, so the join that follows can finish.
    server_.stop();
    thread_.join();
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, which content checks then report as a mismatch.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // An ASSERT in a void helper ends only this function, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

}  // namespace pb::testing
