#include "shell/settings_window_events.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pb {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "pb_shell_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// A quit (the macOS application menu's Quit, and QCoreApplication::quit from Qt 6.5)
// first asks every window to close and is cancelled by one that refuses; so the settings
// window accepts its close, which only hides it.
TEST(SettingsWindowEvents, ACloseIsAcceptedHidesTheWindowKeepsItAndLeavesTheDock) {
    application();
    std::vector<ActivationPolicy> policies;
    auto window = std::make_unique<QWidget>();
    SettingsWindowEvents::attach(*window, [&policies](ActivationPolicy p) { policies.push_back(p); });
    window->show();

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(policies, std::vector<ActivationPolicy>{ActivationPolicy::accessory});

    window->show();  // show_settings brings back the same window
    EXPECT_TRUE(window->isVisible());
    window.reset();
    EXPECT_EQ(policies, (std::vector<ActivationPolicy>{ActivationPolicy::accessory, ActivationPolicy::accessory}));
}

}  // namespace
}  // namespace pb
