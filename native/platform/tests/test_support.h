#pragma once

#include "platform/facility_registry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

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
// Signs file and returns the .minisig text; legacy makes a non-prehashed ("Ed") signature.
QString minisign_sign(const MinisignKeyPair& key, const QString& file, bool legacy = false);

// A .tar.gz holding the given (path, contents) files; a path ending in "/" is a folder.
QByteArray make_tar_gz(const QList<QPair<QString, QByteArray>>& entries);

QByteArray read_file(const QString& path);
void write_file(const QString& path, const QByteArray& bytes);

}  // namespace pb::testing
