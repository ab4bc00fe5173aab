#include "platform/allow_list.h"
#include "platform/built_in_config.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

const QStringList allow_list{QStringLiteral("https://api.parleybird.example/*"), QStringLiteral("http://127.0.0.1:8787/*"),
                             QStringLiteral("http://localhost:8787/*")};

struct Case {
    const char* url;
    bool allowed;
};

TEST(AllowList, ComparesSchemeHostAndPortExactly) {
    const Case cases[] = {
        {"https://api.parleybird.example/suggest", true},
        {"https://api.parleybird.example/", true},
        {"https://api.parleybird.example", true},
        {"https://api.parleybird.example:443/health", true},
        {"https://API.Parleybird.EXAMPLE/health", true},
        {"HTTPS://api.parleybird.example/health", true},
        {"http://api.parleybird.example/health", false},
        {"https://api.parleybird.example:8443/health", false},
        {"https://parleybird.example/health", false},
        {"https://evil.api.parleybird.example/health", false},
        {"https://api.parleybird.example.evil.example/health", false},
        {"http://127.0.0.1:8787/health", true},
        {"http://127.0.0.1:8787/winback/a%2Fb/scan?x=1#frag", true},
        {"http://localhost:8787/creators/1", true},
        {"http://LOCALHOST:8787/creators/1", true},
        {"http://127.0.0.1:8788/health", false},
        {"http://127.0.0.1/health", false},
        {"https://127.0.0.1:8787/health", false},
        {"http://127.0.0.1.evil.example:8787/health", false},
        {"http://localhost.evil.example:8787/health", false},
        {"http://localhost.:8787/health", false},
        {"http://[::1]:8787/health", false},
        {"http://127.0.0.2:8787/health", false},
        {"ws://127.0.0.1:8787/health", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"/health", false},
        {"127.0.0.1:8787/health", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_url_allowed(QString::fromUtf8(c.url), allow_list), c.allowed) << c.url;
}

TEST(AllowList, RefusesUserinfoTricks) {
    const char* urls[] = {
        "http://127.0.0.1:8787@evil.example/",
        "http://127.0.0.1:8787@evil.example:8787/",
        "http://user@127.0.0.1:8787/health",
        "http://user:secret@127.0.0.1:8787/health",
        "https://api.parleybird.example@evil.example/suggest",
        "http://evil.example\\@127.0.0.1:8787/",
        "http://evil.example%40127.0.0.1:8787/",
    };
    for (const char* url : urls) EXPECT_FALSE(is_url_allowed(QString::fromUtf8(url), allow_list)) << url;
}

TEST(AllowList, PathPrefixCannotBeClimbedOut) {
    const QStringList prefixed{QStringLiteral("https://api.parleybird.example/v1/*")};
    const Case cases[] = {
        {"https://api.parleybird.example/v1/suggest", true},
        {"https://api.parleybird.example/v1/", true},
        {"https://api.parleybird.example/v2/suggest", false},
        {"https://api.parleybird.example/v1/../admin", false},
        {"https://api.parleybird.example/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_url_allowed(QString::fromUtf8(c.url), prefixed), c.allowed) << c.url;
}

TEST(AllowList, BuiltInListHoldsTheServiceOriginAndLoopback) {
    const QStringList built_in = http_allow_list();
    EXPECT_TRUE(built_in.contains(service_origin() + QStringLiteral("/*")));
    EXPECT_TRUE(is_url_allowed(QStringLiteral("http://127.0.0.1:8787/health"), built_in));
    EXPECT_TRUE(is_url_allowed(QStringLiteral("http://localhost:8787/health"), built_in));
    EXPECT_FALSE(is_url_allowed(QStringLiteral("http://localhost:8788/health"), built_in));
}

}  // namespace
}  // namespace pb
