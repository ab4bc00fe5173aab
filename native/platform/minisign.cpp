/*
 * Checks a downloaded update against a minisign signature with libsodium. MinisignPublicKey::parse
 * takes the key id and Ed25519 key from a public key file or its last line. verify_minisign reads
 * the four-line signature file, accepts only the prehashed algorithm and compares key ids. It then
 * verifies the signature over the file's BLAKE2b-512 hash, and the global signature over that
 * signature plus the trusted comment. Both accept the file text as is or base64-encoded as a
 * whole, both return a reason on failure, and verify_minisign returns nothing when every check
 * passes.
 */
#include "platform/minisign.h"

#include <QStringList>

#include <sodium.h>

namespace pb {
namespace {

constexpr qsizetype key_id_size = 8;
constexpr qsizetype signature_size = crypto_sign_BYTES;
constexpr qsizetype blake2b_512_size = 64;
const QString untrusted_prefix = QStringLiteral("untrusted comment:");
const QString trusted_prefix = QStringLiteral("trusted comment: ");

// AbortOnBase64DecodingErrors makes any invalid character yield no value instead of a partial
// decode; surrounding whitespace is trimmed first.
std::optional<QByteArray> decode_base64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// The file's text when given as such, else the text its base64 form decodes to.
QString minisign_text(const QString& given) {
    // A text that neither starts with the untrusted comment nor decodes to one is returned
    // unchanged, so a bare base64 key line still reaches the parser.
    if (given.trimmed().startsWith(untrusted_prefix)) return given;
    const auto decoded = decode_base64(given);
    if (decoded && decoded->startsWith(untrusted_prefix.toLatin1())) return QString::fromUtf8(*decoded);
    return given;
}

QStringList lines_of(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // CR endings are dropped and trailing blank lines removed, so CRLF files and a final newline
    // do not change the line count checked later.
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool verify_detached(const QByteArray& signature, const QByteArray& message, const QByteArray& public_key) {
    // crypto_sign_verify_detached returns 0 only when the signature is valid for that message and
    // key.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(public_key.constData())) == 0;
}

QByteArray blake2b_512(const QByteArray& data) {
    QByteArray hash(blake2b_512_size, Qt::Uninitialized);
    // An unkeyed generic hash with a 64-byte output is BLAKE2b-512.
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), blake2b_512_size,
                       reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long long>(data.size()),
                       nullptr, 0);
    return hash;
}

}  // namespace

QString minisign_key_id_text(const QByteArray& key_id) {
    QByteArray reversed;
    // Key ids are stored little-endian and shown as a big-endian hex number; bytes 01 02 03 04 05
    // 06 07 08 read as "0807060504030201".
    for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) reversed.append(*it);
    return QString::fromLatin1(reversed.toHex().toUpper());
}

Result<MinisignPublicKey> MinisignPublicKey::parse(const QString& text) {
    const QStringList lines = lines_of(minisign_text(text));
    // Taking the last line accepts both a full .pub file, whose first line is the untrusted
    // comment, and a bare key line.
    const QString key_line = lines.isEmpty() ? QString() : lines.last();
    const auto decoded = decode_base64(key_line);
    // A key decodes to 42 bytes: a 2-byte algorithm tag, the 8-byte key id and the 32-byte Ed25519
    // public key.
    if (!decoded || decoded->size() != 2 + key_id_size + crypto_sign_PUBLICKEYBYTES) {
        return Result<MinisignPublicKey>::err(QStringLiteral("the update public key is not a minisign public key"));
    }
    if (!decoded->startsWith("Ed")) {
        return Result<MinisignPublicKey>::err(QStringLiteral("the update public key is not an Ed25519 minisign key"));
    }
    return Result<MinisignPublicKey>::ok({decoded->mid(2, key_id_size), decoded->mid(2 + key_id_size)});
}

std::optional<QString> verify_minisign(const QByteArray& data, const QString& signature, const MinisignPublicKey& key) {
    // sodium_init returns 0 on the first call, 1 when libsodium is already set up and -1 on
    // failure, so calling it for each check is fine.
    if (sodium_init() < 0) return QStringLiteral("signature check unavailable: libsodium could not start");
    if (signature.trimmed().isEmpty()) return QStringLiteral("the update has no signature");

    const QStringList lines = lines_of(minisign_text(signature));
    // The four lines must be, in order, the untrusted comment, the signature block, the trusted
    // comment and the global signature.
    if (lines.size() != 4 || !lines[0].startsWith(untrusted_prefix) || !lines[2].startsWith(trusted_prefix)) {
        return QStringLiteral("the update signature is not a minisign signature");
    }
    const auto signature_block = decode_base64(lines[1]);
    const auto global_signature = decode_base64(lines[3]);
    // The signature block decodes to 74 bytes (a 2-byte tag, an 8-byte key id and a 64-byte
    // signature); the global signature is a bare 64 bytes.
    if (!signature_block || signature_block->size() != 2 + key_id_size + signature_size || !global_signature ||
        global_signature->size() != signature_size) {
        return QStringLiteral("the update signature is not a minisign signature");
    }

    const QByteArray algorithm = signature_block->left(2);
    // "ED" marks a signature over the file's BLAKE2b-512 hash, while "Ed" signs the raw file and
    // is refused.
    if (algorithm == "Ed") return QStringLiteral("legacy (not prehashed) minisign signatures are not accepted");
    if (algorithm != "ED") return QStringLiteral("the update signature uses an unknown algorithm");

    const QByteArray key_id = signature_block->mid(2, key_id_size);
    if (key_id != key.key_id) {
        return QStringLiteral("the update was signed with another key (key id %1, expected %2)")
            .arg(minisign_key_id_text(key_id), minisign_key_id_text(key.key_id));
    }

    const QByteArray file_signature = signature_block->mid(2 + key_id_size);
    if (!verify_detached(file_signature, blake2b_512(data), key.public_key)) {
        return QStringLiteral("the update signature does not match the downloaded file");
    }
    // The trusted comment is the text after "trusted comment: ". The global signature covers it
    // together with the file signature, so it cannot be swapped for another comment.
    const QByteArray trusted_comment = lines[2].mid(trusted_prefix.size()).toUtf8();
    if (!verify_detached(*global_signature, file_signature + trusted_comment, key.public_key)) {
        return QStringLiteral("the update signature's trusted comment does not verify");
    }
    return std::nullopt;
}

}  // namespace pb
