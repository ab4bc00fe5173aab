#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pb {

// A minisign public key: Ed25519, with the 8-byte key id that signatures name.
struct MinisignPublicKey {
    QByteArray key_id;      // 8 bytes
    QByteArray public_key;  // 32 bytes

    // Accepts the .pub file text, its base64 form (as kept in the build settings), or the
    // bare base64 key line.
    static Result<MinisignPublicKey> parse(const QString& text);
};

// The key id as minisign prints it (hex, most significant byte first).
QString minisign_key_id_text(const QByteArray& key_id);

// Checks a minisign signature of data: the .minisig text or its base64 form. Only
// prehashed ("ED", Ed25519 over BLAKE2b-512) signatures are accepted; the key id must be
// the key's and the trusted comment's global signature must verify. Nothing when valid,
// otherwise why not.
std::optional<QString> verify_minisign(const QByteArray& data, const QString& signature, const MinisignPublicKey& key);

}  // namespace pb
