#include "platform/credential_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

using namespace pb::testing;

const QString secret = QStringLiteral("pk_live_s3cret-Ω-123");

class Credentials : public ::testing::Test {
protected:
    BridgeAnswer get(const QString& entry) {
        return call_and_wait([&](FacilityReply reply) { store_.get({{QStringLiteral("entry"), entry}}, std::move(reply)); });
    }
    BridgeAnswer set(const QString& entry, const QString& value) {
        return call_and_wait([&](FacilityReply reply) {
            store_.set({{QStringLiteral("entry"), entry}, {QStringLiteral("secret"), value}}, std::move(reply));
        });
    }
    BridgeAnswer remove(const QString& entry) {
        return call_and_wait([&](FacilityReply reply) { store_.remove({{QStringLiteral("entry"), entry}}, std::move(reply)); });
    }

    CredentialStore store_{QStringLiteral("ai.parleybird.app.tests")};
};

// Runs inside with_keyring.sh: a real Secret Service (gnome-keyring) on a private bus.
using CredentialsWithKeyring = Credentials;

TEST_F(CredentialsWithKeyring, SetGetDeleteEachEntry) {
    for (const QString& entry : {QStringLiteral("apiKey"), QStringLiteral("password"), QStringLiteral("previousApiKey")}) {
        const BridgeAnswer absent = get(entry);
        ASSERT_TRUE(absent.ok) << absent.error.toStdString();
        EXPECT_TRUE(absent.value.isNull());

        ASSERT_TRUE(set(entry, secret + entry).ok);
        EXPECT_EQ(get(entry).value.toString(), secret + entry);
        ASSERT_TRUE(set(entry, QString()).ok);  // an empty secret is kept as empty
        EXPECT_EQ(get(entry).value, QJsonValue(QString()));

        ASSERT_TRUE(remove(entry).ok);
        EXPECT_TRUE(get(entry).value.isNull());
        EXPECT_TRUE(remove(entry).ok);
    }
}

TEST_F(CredentialsWithKeyring, OnlyTheTwoEntriesExist) {
    const BridgeAnswer answer = set(QStringLiteral("token"), secret);
    EXPECT_EQ(answer.error, QStringLiteral("unknown credential entry: token (expected apiKey, password or previousApiKey)"));
    EXPECT_FALSE(get(QStringLiteral("../apiKey")).ok);
    EXPECT_EQ(set(QStringLiteral("apiKey"), {}).ok, true);
    EXPECT_EQ(call_and_wait([&](FacilityReply reply) { store_.set({{QStringLiteral("entry"), QStringLiteral("apiKey")}}, std::move(reply)); }).error,
              QStringLiteral("argument 'secret' must be a string"));
}

// Runs with no reachable D-Bus session: no credential store, no plaintext fallback.
using CredentialsWithoutKeyring = Credentials;

TEST_F(CredentialsWithoutKeyring, FailClearlyWithoutRevealingTheSecret) {
    const BridgeAnswer stored = set(QStringLiteral("apiKey"), secret);
    ASSERT_FALSE(stored.ok);
    EXPECT_TRUE(stored.error.startsWith(QStringLiteral("could not store the apiKey credential in the system credential store: "))) << stored.error.toStdString();
    EXPECT_FALSE(stored.error.contains(secret));
    const BridgeAnswer read = get(QStringLiteral("apiKey"));
    ASSERT_FALSE(read.ok);
    EXPECT_TRUE(read.error.startsWith(QStringLiteral("could not read the apiKey credential in the system credential store: "))) << read.error.toStdString();
}

}  // namespace
}  // namespace pb
