/*
 * Checks CancelKey against a fake grab factory. While a countdown is followed, the grab is taken
 * once and released when follow receives nothing. Only a press, not a release, cancels the
 * countdown. A factory that throws leaves the key unheld and the countdown running.
 */
#include "shell/cancel_key.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pb {
namespace {

class FakeGrab final : public GlobalShortcut {
public:
    // Counts live grabs through the shared int, so the test sees when CancelKey destroys its grab.
    explicit FakeGrab(int& live) : live_(live) { ++live_; }
    ~FakeGrab() override { --live_; }
    const Shortcut& shortcut() const override { return shortcut_; }

private:
    int& live_;
    Shortcut shortcut_{Qt::NoModifier, Qt::Key_Escape, 1};
};

TEST(CancelKey, HeldForTheWindowOnlyAndAPressCancels) {
    auto countdown = std::make_shared<SendCountdown>();
    int grabs = 0;
    int live = 0;
    ShortcutHandler press;
    CancelKey key(countdown, [&](ShortcutHandler handler) {
        ++grabs;
        press = std::move(handler);
        return std::make_unique<FakeGrab>(live);
    });

    countdown->begin();
    key.follow(2);
    // A second follow while the countdown runs reuses the grab, so the factory still ran only
    // once.
    key.follow(1);
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(live, 1);
    press({Qt::NoModifier, Qt::Key_Escape, 1}, ShortcutState::released);
    EXPECT_FALSE(countdown->cancelled());
    press({Qt::NoModifier, Qt::Key_Escape, 1}, ShortcutState::pressed);
    EXPECT_TRUE(countdown->cancelled());
    key.follow(std::nullopt);
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(key.held());
}

TEST(CancelKey, AGrabThatFailsLeavesTheCountdownRunning) {
    auto countdown = std::make_shared<SendCountdown>();
    // Throwing from the factory stands for a grab that the desktop refuses.
    CancelKey key(countdown, [](ShortcutHandler) -> std::unique_ptr<GlobalShortcut> {
        throw std::runtime_error("Esc is already taken by another program on this display");
    });
    countdown->begin();
    key.follow(2);
    EXPECT_FALSE(key.held());
    EXPECT_FALSE(countdown->cancelled());
    key.follow(std::nullopt);
}

}  // namespace
}  // namespace pb
