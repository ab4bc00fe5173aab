/*
 * Tests version parsing and ordering, and the reading of update manifests. Each ordering case is
 * checked in both directions with the sign flipped, so compare_versions must give exactly -1, 0 or
 * 1 and be antisymmetric. read_update_manifest takes a manifest body, this build's platform key
 * and its current version. It returns an error for a malformed answer, no value when the offered
 * version is not newer, or otherwise the download to install.
 */
#include "platform/semantic_version.h"
#include "platform/update_manifest.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

TEST(SemanticVersion, OrdersByPrecedence) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Numbers compare as integers (0.18.10 above 0.18.9), a leading v and build metadata are
    // ignored, and a pre-release ranks below its release. Pre-release fields compare one by one:
    // numeric ones as numbers (beta.2 below beta.11), numeric below alphanumeric (alpha.1 below
    // alpha.beta), and a shorter list below a longer one with the same start (alpha below
    // alpha.1).
    const Case cases[] = {
        {"0.18.3", "0.18.3", 0},     {"0.18.4", "0.18.3", 1},        {"0.19.0", "0.18.9", 1},
        {"1.0.0", "0.99.99", 1},     {"0.18.10", "0.18.9", 1},       {"v0.18.3", "0.18.3", 0},
        {"0.18.3+build.7", "0.18.3", 0}, {"0.18.4-beta.1", "0.18.3", 1}, {"0.18.3-rc.1", "0.18.3", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1}, {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1}, {"1.0.0-beta.11", "1.0.0-rc.1", -1},
    };
    for (const Case& c : cases) {
        const auto a = SemanticVersion::parse(QString::fromUtf8(c.a));
        const auto b = SemanticVersion::parse(QString::fromUtf8(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(compare_versions(*a, *b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_versions(*b, *a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(SemanticVersion, RejectsWhatIsNotAVersion) {
    // Rejected here: empty text, two or four parts, leading zeros in a core part or a numeric
    // pre-release part, a non-numeric part, an empty pre-release and a leading minus; the ordering
    // cases show that a leading v is allowed.
    for (const char* text : {"", "0.18", "0.18.3.1", "01.2.3", "1.2.x", "latest", "1.2.3-", "1.2.3-01", "-1.2.3"}) {
        EXPECT_FALSE(SemanticVersion::parse(QString::fromUtf8(text))) << text;
    }
}

const QString platform = QStringLiteral("linux-x86_64");
const QString current = QStringLiteral("0.18.3");

TEST(UpdateManifest, PicksThePlatformDownloadOrTheTopLevelOne) {
    // The entry under this platform's key wins over the other platform entries, while notes and
    // pub_date come from the top level.
    const auto by_platform = read_update_manifest(R"({"version":"0.19.0","notes":"faster","pub_date":"2026-12-01T10:00:00Z",
        "platforms":{"darwin-aarch64":{"url":"https://u.example/mac.tar.gz","signature":"mac","size":10},
                     "linux-x86_64":{"url":"https://u.example/linux.tar.gz","signature":"linux","size":2048}}})",
                                                  platform, current);
    ASSERT_TRUE(by_platform.is_ok()) << by_platform.error().toStdString();
    ASSERT_TRUE(by_platform.value());
    EXPECT_EQ(by_platform.value()->url.toString(), QStringLiteral("https://u.example/linux.tar.gz"));
    EXPECT_EQ(by_platform.value()->signature, QStringLiteral("linux"));
    EXPECT_EQ(by_platform.value()->size, 2048);
    EXPECT_EQ(by_platform.value()->notes, QStringLiteral("faster"));
    EXPECT_EQ(by_platform.value()->pub_date, QStringLiteral("2026-12-01T10:00:00Z"));

    // With no platforms object, the top-level url, signature and size are used; a loopback http
    // address is accepted, and missing notes read as an empty string.
    const auto top_level =
        read_update_manifest(R"({"version":"0.18.4","url":"http://127.0.0.1:8787/p.tar.gz","signature":"sig","size":1})", platform, current);
    ASSERT_TRUE(top_level.is_ok() && top_level.value());
    EXPECT_EQ(top_level.value()->url.toString(), QStringLiteral("http://127.0.0.1:8787/p.tar.gz"));
    EXPECT_EQ(top_level.value()->notes, QString());
}

TEST(UpdateManifest, NoUpdateUnlessNewer) {
    // Equal, older, a pre-release of 0.18.3 and 0.18.3 with build metadata all count as not newer.
    for (const char* version : {"0.18.3", "0.18.2", "0.9.0", "0.18.3-rc.1", "0.18.3+rebuild"}) {
        // These bodies carry no size, which the malformed cases make an error for 0.19.0, so a
        // version that is not newer yields an empty answer without the download fields being
        // required.
        const QByteArray body = QByteArray(R"({"version":")") + version + R"(","url":"https://u.example/p.tar.gz","signature":"s"})";
        const auto answer = read_update_manifest(body, platform, current);
        ASSERT_TRUE(answer.is_ok()) << version;
        EXPECT_FALSE(answer.value()) << version;
    }
}

TEST(UpdateManifest, MalformedAnswersAreErrors) {
    // In order: not JSON, not an object, no version, an unparsable version, no url, a file: url,
    // no entry for linux-x86_64, and then a size that is missing, zero or a string.
    const char* bodies[] = {
        "not json",
        "[1,2]",
        R"({"url":"https://u.example/p.tar.gz","signature":"s"})",
        R"({"version":"soon","url":"https://u.example/p.tar.gz","signature":"s"})",
        R"({"version":"0.19.0","signature":"s"})",
        R"({"version":"0.19.0","url":"file:///tmp/p.tar.gz","signature":"s"})",
        R"({"version":"0.19.0","platforms":{"darwin-aarch64":{"url":"https://u.example/mac.tar.gz","signature":"s","size":1}}})",
        R"({"version":"0.19.0","url":"https://u.example/p.tar.gz","signature":"s"})",
        R"({"version":"0.19.0","url":"https://u.example/p.tar.gz","signature":"s","size":0})",
        R"({"version":"0.19.0","url":"https://u.example/p.tar.gz","signature":"s","size":"1000"})",
    };
    for (const char* body : bodies) EXPECT_FALSE(read_update_manifest(body, platform, current).is_ok()) << body;
}

}  // namespace
}  // namespace pb
