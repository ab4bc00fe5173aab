/*
 * Checks the tray's free functions against a fake app handle. Each menu id triggers one call, and
 * ids match case-sensitively. Toggling live flips the shared flag and broadcasts it, and
 * cancel_send cancels a running countdown. The tooltip shows the countdown only while the panel is
 * hidden, and a click toggles the panel.
 */
#include "shell/tray.h"

#include "common/testing/fake_app_handle.h"

#include <gtest/gtest.h>

namespace pb {
namespace {

using testing::FakeAppHandle;

TEST(TrayMenu, EachItemDoesItsOneThing) {
    FakeAppHandle app;
    LiveState live;

    handle_tray_menu("open_panel", app, &live);
    handle_tray_menu("settings", app, &live);
    // "Quit" does not exit; only the lower-case "quit" produces the single exit status 0.
    handle_tray_menu("Quit", app, &live);  // ids compare exactly
    handle_tray_menu("quit", app, &live);

    ASSERT_EQ(app.panel_opens().size(), 1u);
    EXPECT_EQ(app.panel_opens()[0].selection, "");
    EXPECT_EQ(app.panel_opens()[0].source, "tray");
    EXPECT_EQ(app.show_settings_calls(), 1);
    EXPECT_EQ(app.exit_statuses(), std::vector<int>{0});
    EXPECT_TRUE(app.events().empty());
}

TEST(TrayMenu, ToggleLiveFlipsTheFlagAndTellsEveryWindow) {
    FakeAppHandle app;
    LiveState live;

    handle_tray_menu("toggle_live", app, &live);
    EXPECT_TRUE(live.live_enabled.load());
    handle_tray_menu("toggle_live", app, &live);
    EXPECT_FALSE(live.live_enabled.load());
    // With a null live state nothing is emitted, so only two events are recorded.
    handle_tray_menu("toggle_live", app, nullptr);  // no live state: nothing

    const auto events = app.events();
    ASSERT_EQ(events.size(), 2u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // An empty label is how the fake records an emit_all.
        EXPECT_EQ(events[i].label, "");  // every window
        EXPECT_EQ(events[i].name, "live://state-changed");
        // The first toggle turns live mode on (true) and the second turns it off (false).
        EXPECT_EQ(events[i].payload, QJsonValue(i == 0));
    }
}

TEST(TrayCountdown, CancelSendAndTheTooltip) {
    FakeAppHandle app;
    SendCountdown countdown;
    countdown.begin();
    handle_tray_menu("cancel_send", app, nullptr, &countdown);
    EXPECT_TRUE(countdown.cancelled());
    handle_tray_menu("cancel_send", app, nullptr, nullptr);  // no countdown: nothing

    EXPECT_EQ(tray_tooltip(2, false), QString::fromUtf8("sending in 2… esc to cancel"));
    EXPECT_EQ(tray_tooltip(2, true), "parleybird");  // the panel shows it
    EXPECT_EQ(tray_tooltip(std::nullopt, false), "parleybird");
}

TEST(TrayClick, TogglesThePanel) {
    FakeAppHandle app;
    handle_tray_click(app);
    handle_tray_click(app);
    // handle_tray_click reads an empty answer as false through value_or, so the third click opens
    // the panel again: two opens, one hide.
    app.set_panel_visible(std::nullopt);  // the question failed: show it
    handle_tray_click(app);

    ASSERT_EQ(app.panel_opens().size(), 2u);
    EXPECT_EQ(app.panel_opens()[0].source, "tray-click");
    EXPECT_EQ(app.panel_opens()[0].selection, "");
    EXPECT_EQ(app.hide_panel_calls(), 1);
}

}  // namespace
}  // namespace pb
