#pragma once

#include "platform/facility_registry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <thread>

namespace pb::testing {

// Runs the event loop until the operation answers (or 10 s pass, which fails the test).
BridgeAnswer call_and_wait(const std::function<void(FacilityReply)>& operation);
BridgeAnswer call_and_wait(const FacilityRegistry& registry, const QString& name, const QJsonObject& args = {},
                           const FacilityCaller& caller = {});

// A minisign key pair made with Debian's minisign, without a password.
struct MinisignKeyPair {
    QString public_file;
    QString secret_file;
    QString public_file_text() const;
};
MinisignKeyPair make_minisign_key(const QString& folder, const QString& name);
// Two key pairs made once per test run: the one updates trust and another one.
struct TestKeys {
    QTemporaryDir folder;
    MinisignKeyPair trusted;
    MinisignKeyPair other;
};
const TestKeys& test_keys();
// Signs file and returns the .minisig text; legacy makes a non-prehashed ("Ed") signature.
QString minisign_sign(const MinisignKeyPair& key, const QString& file, bool legacy = false);

// A .tar.gz holding the given (path, contents) files; a path ending in "/" is a folder.
QByteArray make_tar_gz(const QList<QPair<QString, QByteArray>>& entries);

// A real HTTP server on a loopback port, counting every request it receives.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    httplib::Server& routes() { return server_; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    int port = 0;
    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    std::thread thread_;
};

QByteArray read_file(const QString& path);
void write_file(const QString& path, const QByteArray& bytes);

}  // namespace pb::testing
