/*
 * Tests WebChannelBridge, which takes a call with an id, a name and JSON arguments and emits
 * answered once with that id, an ok flag and a value. BridgeRoutes sends names accepted by
 * has_command to run_command and looks other names up in the facility registry, and the fixture
 * records what each handler saw. Facility handlers get a caller carrying the bridge's label, and
 * the events they send come out of the bridge's event signal.
 */
#include "platform/web_channel_bridge.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pb {
namespace {

struct Answer {
    qint64 id;
    bool ok;
    QJsonValue value;
};

// Expects exactly one answered emission and unpacks its id, ok flag and value.
Answer only_answer(const QSignalSpy& spy) {
    EXPECT_EQ(spy.count(), 1);
    const QList<QVariant> args = spy.first();
    return {args[0].toLongLong(), args[1].toBool(), QJsonValue::fromVariant(args[2])};
}

class BridgeTest : public ::testing::Test {
protected:
    BridgeTest() {
        facilities.add("clipboard.readText", [this](const QJsonObject&, const FacilityCaller& caller, FacilityReply reply) {
            seen_label = caller.label;
            reply(BridgeAnswer::success("clip"));
        });
        facilities.add("updater.downloadAndInstall",
                       [this](const QJsonObject&, const FacilityCaller& caller, FacilityReply reply) {
                           // Sends an event at once and keeps the reply, so the test decides when,
                           // and how often, the call is answered.
                           caller.send_event("updater://download", QJsonObject{{"event", "Finished"}});
                           pending = std::move(reply);
                       });
    }

    BridgeRoutes routes() {
        BridgeRoutes r;
        r.has_command = [](const QString& name) {
            return name == "get_live_mode" || name == "paste_text" || name == "capture_selection";
        };
        r.run_command = [this](const QString& name, const QJsonObject& args, const FacilityReply& reply) {
            last_args = args;
            // A command that throws must still get one answer, built from the exception text.
            if (name == "capture_selection") throw std::runtime_error("failed to spawn thread");
            reply(name == "paste_text" ? BridgeAnswer::failure("osascript failed: boom") : BridgeAnswer::success(true));
        };
        r.facilities = &facilities;
        return r;
    }

    FacilityRegistry facilities;
    FacilityReply pending;
    QString seen_label;
    QJsonObject last_args;
};

TEST_F(BridgeTest, RoutesEachNameToItsHandlerAndAnswersOnce) {
    struct Case {
        const char* name;
        QJsonValue args;
        bool ok;
        QJsonValue value;
    };
    // get_live_mode with array arguments is refused before run_command, so last_args still holds
    // paste_text's object at the end; clipboard.readText accepts null arguments.
    const Case cases[] = {
        {"get_live_mode", QJsonObject{}, true, true},
        {"capture_selection", QJsonObject{}, false, "capture_selection failed: failed to spawn thread"},
        {"paste_text", QJsonObject{{"text", "hi"}}, false, "osascript failed: boom"},
        {"clipboard.readText", QJsonValue::Null, true, "clip"},
        {"nope", QJsonObject{}, false, "unknown command: nope"},
        // The shortcut is native only: a page cannot reach it under any name.
        {"globalShortcut.register", QJsonObject{}, false, "unknown command: globalShortcut.register"},
        {"get_live_mode", QJsonArray{1}, false, "arguments of get_live_mode must be an object"},
    };
    // Ids run from 41 to 47, with a fresh bridge for each case.
    qint64 id = 40;
    for (const Case& c : cases) {
        WebChannelBridge bridge("settings", routes());
        QSignalSpy spy(&bridge, &WebChannelBridge::answered);
        bridge.call(++id, c.name, c.args);
        const Answer answer = only_answer(spy);
        EXPECT_EQ(answer.id, id) << c.name;
        EXPECT_EQ(answer.ok, c.ok) << c.name;
        EXPECT_EQ(answer.value, c.value) << c.name;
    }
    EXPECT_EQ(last_args, (QJsonObject{{"text", "hi"}}));
    // The facility saw the label that the bridge was made with.
    EXPECT_EQ(seen_label, "settings");
}

TEST_F(BridgeTest, LateFacilityAnswerArrivesOnceAndEventsGoToTheCallingWindow) {
    WebChannelBridge bridge("panel", routes());
    QSignalSpy answers(&bridge, &WebChannelBridge::answered);
    QSignalSpy events(&bridge, &WebChannelBridge::event);

    bridge.call(7, "updater.downloadAndInstall", QJsonObject{});
    // The event comes out during call, before any answer.
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.first()[0].toString(), "updater://download");
    EXPECT_EQ(answers.count(), 0);

    pending(BridgeAnswer::success());
    // A second reply to the same call is dropped; only the first, successful one is emitted.
    pending(BridgeAnswer::failure("again"));
    const Answer answer = only_answer(answers);
    EXPECT_EQ(answer.id, 7);
    EXPECT_TRUE(answer.ok);
}

TEST_F(BridgeTest, AnswerAfterTheWindowIsGoneIsDropped) {
    auto bridge = std::make_unique<WebChannelBridge>("panel", routes());
    bridge->call(1, "updater.downloadAndInstall", QJsonObject{});
    // Destroys the bridge while a facility still holds its reply.
    bridge.reset();
    pending(BridgeAnswer::success());  // must not touch the destroyed bridge
}

}  // namespace
}  // namespace pb
