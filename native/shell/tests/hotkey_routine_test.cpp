/*
 * Drives run_hotkey_routine through a fake desktop that answers the three known scripts, and
 * checks how HotkeyHandler filters shortcuts. Each table case sets the clipboard before the run,
 * the selection that the copy keystroke would place, the frontmost app and the chat text. It then
 * expects exactly one panel open with a given text and source, and says whether the chat dump
 * script ran. The handler test feeds presses and releases of near-miss shortcuts around one
 * registered shortcut.
 */
#include "shell/hotkey_routine.h"

#include "bridge/accessibility.h"
#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"
#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace pb {
namespace {

using testing::FakeAppHandle;
using testing::FakeClock;

// A desktop with a clipboard (in the fake app), an optional selection that the copy
// keystroke puts on it, a frontmost application and Infloww's chat text.
class FakeDesktop final : public ScriptRunner {
public:
    explicit FakeDesktop(FakeAppHandle& app) : app_(app) {}

    std::optional<QString> selection;
    QString frontmost = "Finder";
    QString chat;
    QStringList scripts;

    // Records every script in order. The copy script overwrites the fake clipboard only when a
    // selection exists, so a case with no selection keeps its earlier clipboard text. Any other
    // script exits with status 1.
    ScriptRun run(const QString& script) override {
        scripts << script;
        if (script == COPY_KEYSTROKE_SCRIPT) {
            if (selection) app_.set_clipboard(*selection);
            return ScriptRun::finished(0, {}, {});
        }
        // The trailing newline mirrors a script's printed output, so the routine has to trim it
        // before comparing the name.
        if (script == FRONTMOST_APP_SCRIPT) return ScriptRun::finished(0, frontmost.toUtf8() + "\n", {});
        if (script == CHAT_DUMP_SCRIPT) return ScriptRun::finished(0, chat.toUtf8(), {});
        return ScriptRun::finished(1, {}, "unexpected script");
    }

private:
    FakeAppHandle& app_;
};

TEST(HotkeyRoutine, OpensThePanelOnceWithTheRightTextAndSource) {
    struct Case {
        const char* what;
        std::optional<QString> clipboard_before;
        std::optional<QString> selection;
        QString frontmost;
        QString chat;
        QStringList self_replies;
        QString selection_sent;
        QString source;
        bool reads_chat;
    };
    const QString chat = "Inbox\nhey are you there?\nSend\n";
    // Read together, the cases give the rules. A selection beats the clipboard. Blank clipboard
    // text counts as none only when the chat app is in front, and its name still matches in lower
    // case. Blank text with another app in front is sent as captured. A chat line equal to one of
    // the program's own replies gives an empty selection with source "hotkey".
    const Case cases[] = {
        {"selection wins even with Infloww in front", std::nullopt, " hello there ", "Infloww", chat, {},
         " hello there ", "hotkey", false},
        {"earlier clipboard text when nothing is selected", QString("earlier text"), std::nullopt, "Infloww", chat,
         {}, "earlier text", "hotkey", false},
        {"fan line from Infloww when the clipboard holds no text", std::nullopt, std::nullopt, "Infloww", chat, {},
         "hey are you there?", "hotkey-infloww", true},
        {"blank clipboard counts as no text", QString(" \n"), std::nullopt, "infloww", chat, {},
         "hey are you there?", "hotkey-infloww", true},
        {"own reply is not taken for the fan's line", std::nullopt, std::nullopt, "Infloww", chat,
         {"hey are you there?"}, "", "hotkey", true},
        {"white space is sent as captured when Infloww is not in front", QString("  \t"), std::nullopt, "Safari",
         chat, {}, "  \t", "hotkey", false},
        {"empty chat dump", std::nullopt, std::nullopt, "Infloww", "", {}, "", "hotkey", true},
    };
    for (const Case& c : cases) {
        FakeAppHandle app;
        app.set_clipboard(c.clipboard_before);
        FakeDesktop desktop(app);
        desktop.selection = c.selection;
        desktop.frontmost = c.frontmost;
        desktop.chat = c.chat;
        FakeClock clock;
        LiveState live;
        // Registers these texts as the program's own replies, so a chat line equal to one is not
        // taken as the other party's line.
        for (const QString& reply : c.self_replies) live.note_self_reply(reply);

        run_hotkey_routine(app, desktop, clock, live);

        const auto opens = app.panel_opens();
        ASSERT_EQ(opens.size(), 1u) << c.what;
        EXPECT_EQ(opens[0].selection, c.selection_sent) << c.what;
        EXPECT_EQ(opens[0].source, c.source) << c.what;
        // The chat dump should run only in the cases that fall back to the chat text.
        EXPECT_EQ(desktop.scripts.contains(CHAT_DUMP_SCRIPT), c.reads_chat) << c.what;
    }
}

TEST(HotkeyHandler, RunsTheRoutineOnlyForPressesOfTheRegisteredShortcut) {
    // The third field is part of the identity: a shortcut that differs only there (3 against 4) is
    // ignored.
    const Shortcut registered{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Space, 3};
    int presses = 0;
    HotkeyHandler handler([&presses] { ++presses; });

    // Before remember, even an exact press is dropped.
    handler.on_shortcut(registered, ShortcutState::pressed);  // not yet registered
    handler.remember(registered);
    handler.on_shortcut(registered, ShortcutState::released);
    handler.on_shortcut({Qt::ControlModifier, Qt::Key_Space, 3}, ShortcutState::pressed);
    handler.on_shortcut({registered.modifiers, Qt::Key_A, 3}, ShortcutState::pressed);
    handler.on_shortcut({registered.modifiers, Qt::Key_Space, 4}, ShortcutState::pressed);
    // No debounce: two presses, two routines.
    handler.on_shortcut(registered, ShortcutState::pressed);
    handler.on_shortcut(registered, ShortcutState::pressed);

    // Only the last two calls are pressed events of the remembered shortcut, so the count is 2.
    EXPECT_EQ(presses, 2);
}

}  // namespace
}  // namespace pb
