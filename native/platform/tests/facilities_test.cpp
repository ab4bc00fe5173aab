#include "platform/built_in_config.h"
#include "platform/facilities.h"
#include "test_support.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace pb {
namespace {

using namespace pb::testing;

class FacilitiesTest : public ::testing::Test {
protected:
    FacilitiesTest() {
        FacilitySettings settings = built_in_facility_settings();
        settings.store_folder = folder_.path();
        settings.updater.install_target = folder_.filePath(QStringLiteral("parleybird"));
        register_facilities(registry_, settings);
        panel_.resize(400, 300);
    }

    BridgeAnswer call(const QString& name, const QJsonObject& args = {}, const QString& label = QStringLiteral("panel")) {
        FacilityCaller caller{label, {}, [this](const QString& wanted) -> QWindow* {
                                  return wanted == QLatin1String("panel") ? &panel_ : nullptr;
                              }};
        return call_and_wait(registry_, name, args, caller);
    }

    QTemporaryDir folder_;
    FacilityRegistry registry_;
    QWindow panel_;
};

TEST_F(FacilitiesTest, ExactlyTheCapabilityListIsRegistered) {
    QStringList expected{
        "clipboard.readText", "clipboard.writeText", "store.load", "store.get", "store.set", "store.merge", "store.has", "store.delete",
        "store.clear", "store.reset", "store.reload", "store.save", "store.keys", "store.values", "store.entries",
        "store.length", "credentials.get", "credentials.set", "credentials.delete", "http.fetch", "updater.check",
        "updater.downloadAndInstall", "app.getName", "app.getVersion", "app.getIdentifier", "app.getServiceOrigin", "process.exit",
        "process.relaunch", "window.startDragging", "window.show", "window.hide", "window.setFocus", "window.center",
        "window.close", "window.setPosition", "window.setSize", "window.isVisible", "window.isFocused", "opener.openUrl"};
    QStringList registered = registry_.names();
    expected.sort();
    registered.sort();
    EXPECT_EQ(registered, expected);
}

TEST_F(FacilitiesTest, AppInformationIsTheBuiltInIdentity) {
    EXPECT_EQ(call(QStringLiteral("app.getName")).value.toString(), QStringLiteral("parleybird"));
    EXPECT_EQ(call(QStringLiteral("app.getVersion")).value.toString(), QStringLiteral("0.18.3"));
    EXPECT_EQ(call(QStringLiteral("app.getIdentifier")).value.toString(), QStringLiteral("ai.parleybird.app"));
    EXPECT_EQ(call(QStringLiteral("app.getServiceOrigin")).value.toString(), service_origin());
}

TEST_F(FacilitiesTest, StoreMergeTakesAnObjectAndANameList) {
    const auto merge = [this](const QJsonObject& extra) {
        QJsonObject args{{QStringLiteral("key"), QStringLiteral("config")}};
        for (auto it = extra.begin(); it != extra.end(); ++it) args.insert(it.key(), it.value());
        return call(QStringLiteral("store.merge"), args);
    };
    EXPECT_EQ(merge({}).error, QStringLiteral("argument 'set' must be an object"));
    EXPECT_EQ(merge({{QStringLiteral("set"), QJsonObject{}}, {QStringLiteral("remove"), QJsonArray{1}}}).error,
              QStringLiteral("argument 'remove' must hold only strings"));
    const BridgeAnswer merged = merge({{QStringLiteral("set"), QJsonObject{{QStringLiteral("creatorId"), QStringLiteral("c")}}},
                                       {QStringLiteral("remove"), QJsonArray{QStringLiteral("token")}}});
    ASSERT_TRUE(merged.ok) << merged.error.toStdString();
    EXPECT_EQ(merged.value, (QJsonObject{{QStringLiteral("creatorId"), QStringLiteral("c")}}));
    EXPECT_EQ(call(QStringLiteral("store.get"), {{QStringLiteral("key"), QStringLiteral("config")}}).value, merged.value);
}

TEST_F(FacilitiesTest, BothWindowsSeeOneStore) {
    const QJsonObject config{{QStringLiteral("baseUrl"), QString()}, {QStringLiteral("extra"), QJsonArray{1, 2}}};
    ASSERT_TRUE(call(QStringLiteral("store.load"), {}, QStringLiteral("settings")).ok);
    ASSERT_TRUE(call(QStringLiteral("store.set"), {{QStringLiteral("key"), QStringLiteral("config")}, {QStringLiteral("value"), config}},
                     QStringLiteral("settings"))
                    .ok);
    ASSERT_TRUE(call(QStringLiteral("store.set"), {{QStringLiteral("key"), QStringLiteral("first_run_onboarding_done")},
                                                    {QStringLiteral("value"), true}})
                    .ok);
    EXPECT_EQ(call(QStringLiteral("store.get"), {{QStringLiteral("key"), QStringLiteral("config")}}).value, config);
    EXPECT_EQ(call(QStringLiteral("store.has"), {{QStringLiteral("key"), QStringLiteral("config")}}).value, true);
    EXPECT_EQ(call(QStringLiteral("store.length")).value, 2);
    EXPECT_EQ(call(QStringLiteral("store.keys")).value, (QJsonArray{QStringLiteral("config"), QStringLiteral("first_run_onboarding_done")}));
    EXPECT_EQ(call(QStringLiteral("store.values")).value, (QJsonArray{config, true}));
    EXPECT_EQ(call(QStringLiteral("store.entries")).value,
              (QJsonArray{QJsonArray{QStringLiteral("config"), config}, QJsonArray{QStringLiteral("first_run_onboarding_done"), true}}));
    EXPECT_EQ(call(QStringLiteral("store.delete"), {{QStringLiteral("key"), QStringLiteral("config")}}).value, true);
    EXPECT_EQ(call(QStringLiteral("store.delete"), {{QStringLiteral("key"), QStringLiteral("config")}}).value, false);
    EXPECT_TRUE(call(QStringLiteral("store.get"), {{QStringLiteral("key"), QStringLiteral("config")}}).value.isNull());
    ASSERT_TRUE(call(QStringLiteral("store.save")).ok);
    EXPECT_EQ(read_file(folder_.filePath(QStringLiteral("settings.json"))).simplified(), QByteArray(R"({ "first_run_onboarding_done": true })"));

    EXPECT_EQ(call(QStringLiteral("store.get")).error, QStringLiteral("argument 'key' must be a string"));
    EXPECT_EQ(call(QStringLiteral("store.set"), {{QStringLiteral("key"), QStringLiteral("a")}}).error, QStringLiteral("argument 'value' is missing"));
}

TEST_F(FacilitiesTest, WindowOperationsActOnTheNamedWindow) {
    ASSERT_TRUE(call(QStringLiteral("window.setSize"), {{QStringLiteral("width"), 420}, {QStringLiteral("height"), 520}}).ok);
    EXPECT_EQ(panel_.size(), QSize(420, 520));
    ASSERT_TRUE(call(QStringLiteral("window.setPosition"), {{QStringLiteral("x"), 30}, {QStringLiteral("y"), 40}}).ok);
    EXPECT_EQ(panel_.framePosition(), QPoint(30, 40));
    ASSERT_TRUE(call(QStringLiteral("window.show"), {}, QStringLiteral("settings")).ok);  // the settings page names the panel below
    EXPECT_FALSE(panel_.isVisible());
    ASSERT_TRUE(call(QStringLiteral("window.show"), {{QStringLiteral("label"), QStringLiteral("panel")}}, QStringLiteral("settings")).ok);
    EXPECT_TRUE(panel_.isVisible());
    EXPECT_EQ(call(QStringLiteral("window.isVisible")).value, true);
    ASSERT_TRUE(call(QStringLiteral("window.center")).ok);
    ASSERT_TRUE(call(QStringLiteral("window.startDragging")).ok);
    ASSERT_TRUE(call(QStringLiteral("window.hide")).ok);
    EXPECT_EQ(call(QStringLiteral("window.isVisible")).value, false);

    // No such window: nothing happens, queries answer false.
    EXPECT_TRUE(call(QStringLiteral("window.close"), {{QStringLiteral("label"), QStringLiteral("settings")}}).ok);
    EXPECT_EQ(call(QStringLiteral("window.isFocused"), {{QStringLiteral("label"), QStringLiteral("settings")}}).value, false);
    EXPECT_EQ(call(QStringLiteral("window.setSize"), {{QStringLiteral("width"), QStringLiteral("wide")}, {QStringLiteral("height"), 1}}).error,
              QStringLiteral("argument 'width' must be a number"));
}

TEST_F(FacilitiesTest, ClipboardTextRoundTrips) {
    ASSERT_TRUE(call(QStringLiteral("clipboard.writeText"), {{QStringLiteral("text"), QStringLiteral("hey 💬")}}).ok);
    EXPECT_EQ(call(QStringLiteral("clipboard.readText")).value.toString(), QStringLiteral("hey 💬"));
    EXPECT_EQ(call(QStringLiteral("clipboard.writeText")).error, QStringLiteral("argument 'text' must be a string"));
}

TEST_F(FacilitiesTest, OpenerOnlyOpensWebAndMailLinks) {
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "smb://host/share"}) {
        const BridgeAnswer answer = call(QStringLiteral("opener.openUrl"), {{QStringLiteral("url"), QString::fromUtf8(url)}});
        EXPECT_TRUE(answer.error.startsWith(QStringLiteral("open failed: "))) << url;
    }
}

TEST_F(FacilitiesTest, HttpFetchUsesTheBuiltInAllowList) {
    const BridgeAnswer answer =
        call(QStringLiteral("http.fetch"), {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8788/health")}, {QStringLiteral("method"), QStringLiteral("GET")}});
    EXPECT_EQ(answer.error, QStringLiteral("url not allowed: http://127.0.0.1:8788/health"));
}

}  // namespace
}  // namespace pb
