/*
 * Tests minisign public key parsing and signature checking. The suite writes one payload file to a
 * temporary folder once; signed_by signs that file with a test key pair, and each check passes the
 * same bytes, or a changed copy, to verify_minisign, which returns nullopt when the signature
 * holds and a reason text when it does not.
 */
#include "platform/built_in_config.h"
#include "platform/minisign.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pb {
namespace {

using namespace pb::testing;

// Keys and signatures come from Debian's minisign, made fresh for each run.
class Minisign : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Allocated on the heap once per suite, so the folder and its file outlive every test and
        // are removed only in TearDownTestSuite.
        folder_ = new QTemporaryDir;
        data_path_ = folder_->filePath(QStringLiteral("package.tar.gz"));
        write_file(data_path_, data());
    }
    static void TearDownTestSuite() { delete folder_; }

    // Always the same bytes, so tampered and truncated copies differ from exactly what was signed.
    static QByteArray data() { return QByteArray("parleybird 0.19.0 package\n").repeated(1000); }
    // Calls value() without a check, relying on the trusted key's public file text always parsing.
    static MinisignPublicKey trusted_key() { return MinisignPublicKey::parse(test_keys().trusted.public_file_text()).value(); }
    static QString signed_by(const MinisignKeyPair& key, bool legacy = false) { return minisign_sign(key, data_path_, legacy); }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString data_path_;
};

TEST_F(Minisign, PublicKeyParsesFromEachForm) {
    const QString file_text = test_keys().trusted.public_file_text();
    // The key itself is the last line of the public key file, after its comment line.
    const QString key_line = file_text.trimmed().split('\n').last();
    // The whole file, comment included, encoded as Base64 is the third accepted form.
    const QString base64_file = QString::fromLatin1(file_text.toUtf8().toBase64());
    for (const QString& form : {file_text, key_line, base64_file}) {
        const auto key = MinisignPublicKey::parse(form);
        ASSERT_TRUE(key.is_ok()) << form.toStdString();
        EXPECT_EQ(key.value().public_key, trusted_key().public_key);
        // minisign prints the id in its comment without leading zeros (one key in 16 has one).
        QString id = minisign_key_id_text(key.value().key_id);
        while (id.startsWith(QLatin1Char('0'))) id.remove(0, 1);
        EXPECT_TRUE(file_text.contains(QStringLiteral("public key ") + id));
    }
    // Empty text, a comment followed by too little Base64, and text that is not Base64 must each
    // fail to parse.
    for (const char* bad : {"", "untrusted comment: x\nAAAA", "not base64 !!"}) {
        EXPECT_FALSE(MinisignPublicKey::parse(QString::fromUtf8(bad)).is_ok()) << bad;
    }
    // The key built into the app must parse too, so a broken one is caught here rather than at
    // update time.
    EXPECT_TRUE(MinisignPublicKey::parse(update_public_key()).is_ok());
}

TEST_F(Minisign, AcceptsAValidSignatureAsTextOrBase64) {
    const QString signature = signed_by(test_keys().trusted);
    EXPECT_EQ(verify_minisign(data(), signature, trusted_key()), std::nullopt);
    const QString base64 = QString::fromLatin1(signature.toUtf8().toBase64());
    EXPECT_EQ(verify_minisign(data(), base64, trusted_key()), std::nullopt);
}

TEST_F(Minisign, RefusesWithTheReason) {
    const QString valid = signed_by(test_keys().trusted);
    QByteArray tampered = data();
    // Changing one byte in the middle must break the signature even though the length stays the
    // same.
    tampered[100] = 'X';
    QString forged_comment = valid;
    // The trusted comment is covered by its own signature, so editing its text must be refused
    // even though the file signature still holds.
    forged_comment.replace(QStringLiteral("trusted comment: "), QStringLiteral("trusted comment: version 9.9.9 "));

    struct Case {
        const char* what;
        QByteArray data;
        QString signature;
        const char* reason;
    };
    const Case cases[] = {
        {"tampered file", tampered, valid, "does not match"},
        {"truncated file", data().left(data().size() - 1), valid, "does not match"},
        {"another key", data(), signed_by(test_keys().other), "another key"},
        {"legacy format", data(), signed_by(test_keys().trusted, true), "legacy"},
        {"forged trusted comment", data(), forged_comment, "trusted comment"},
        {"no signature", data(), QString(), "no signature"},
        {"garbage", data(), QStringLiteral("untrusted comment: x\nnot-base64\n"), "not a minisign signature"},
    };
    for (const Case& c : cases) {
        const auto reason = verify_minisign(c.data, c.signature, trusted_key());
        ASSERT_TRUE(reason.has_value()) << c.what;
        // Each reason is matched only by a key phrase, so the full wording can change without
        // breaking the test.
        EXPECT_TRUE(reason->contains(QLatin1String(c.reason))) << c.what << ": " << reason->toStdString();
    }
}

}  // namespace
}  // namespace pb
