/*
 * Checks the keystroke script texts, selection capture, paste sequences, clipboard restore, the
 * send countdown and the opener calls, all against fakes. A Rig feeds a FakeScriptRunner observer
 * and a FakeClock sleep hook into one mutex-guarded timeline, so a test can compare the exact
 * order of script runs and waits. Table-driven cases set the fake clipboard's contents, write lag,
 * write errors and script answers, then compare the returned error, the clipboard writes and the
 * final clipboard. Sleep hooks also serve as the moment to change state mid-sequence, such as the
 * user copying something or pressing Esc.
 */
#include "bridge/capture_paste.h"

#include "bridge/accessibility.h"
#include "bridge/testing/fake_script_runner.h"
#include "common/testing/fake_app_handle.h"
#include "common/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pb {
namespace {

using testing::FakeAppHandle;
using testing::FakeClock;
using testing::FakeScriptRunner;

// Script runs and waits in the order they happened, restore thread included.
class Rig {
public:
    // The observer fires before a script's handler runs, and the sleep hook receives each wait's
    // length, so runs and waits land in the timeline in the order they happened.
    Rig() {
        scripts.set_observer([this](const QString& script) { add(QStringLiteral("run ") + short_name(script)); });
        clock->set_sleep_hook([this](std::chrono::milliseconds d) { add(QStringLiteral("sleep %1").arg(d.count())); });
    }

    // Returns a copy taken under the lock, because entries from the restore thread may still be
    // arriving.
    std::vector<QString> timeline() const {
        std::lock_guard lock(mutex_);
        return timeline_;
    }

    std::shared_ptr<FakeAppHandle> app = std::make_shared<FakeAppHandle>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeScriptRunner scripts;

private:
    // Known keystroke scripts map to short names; any other script, such as an activation, is kept
    // whole, which is why expected timelines spell activations out in full.
    static QString short_name(const QString& script) {
        static const std::map<QString, QString> names = {
            {COPY_KEYSTROKE_SCRIPT, "copy"},   {SELECT_ALL_KEYSTROKE_SCRIPT, "select-all"},
            {DELETE_KEYSTROKE_SCRIPT, "delete"}, {PASTE_KEYSTROKE_SCRIPT, "paste"},
            {paste_and_send_script(), "paste+send"}, {RETURN_KEYSTROKE_SCRIPT, "return"},
        };
        const auto it = names.find(script);
        return it != names.end() ? it->second : script;
    }

    // Both the script observer and the sleep hook can be called from the restore thread, hence the
    // lock.
    void add(const QString& entry) {
        std::lock_guard lock(mutex_);
        timeline_.push_back(entry);
    }

    mutable std::mutex mutex_;
    std::vector<QString> timeline_;
};

// Pins the exact AppleScript texts; the activation cases show that double quotes are dropped from
// the app name and that an empty name still yields an activate command.
TEST(KeystrokeScripts, TextsAreExact) {
    EXPECT_EQ(COPY_KEYSTROKE_SCRIPT, "tell application \"System Events\" to keystroke \"c\" using {command down}");
    EXPECT_EQ(SELECT_ALL_KEYSTROKE_SCRIPT, "tell application \"System Events\" to keystroke \"a\" using {command down}");
    EXPECT_EQ(DELETE_KEYSTROKE_SCRIPT, "tell application \"System Events\" to key code 51");
    EXPECT_EQ(PASTE_KEYSTROKE_SCRIPT, "tell application \"System Events\" to keystroke \"v\" using {command down}");
    EXPECT_EQ(RETURN_KEYSTROKE_SCRIPT, "tell application \"System Events\" to key code 36");
    EXPECT_EQ(paste_and_send_script(),
              "tell application \"System Events\" to keystroke \"v\" using {command down}\ndelay 0.12\n"
              "tell application \"System Events\" to key code 36");
    EXPECT_EQ(activation_script("Infloww"), "tell application \"Infloww\" to activate");
    EXPECT_EQ(activation_script("In\"flo\"ww\""), "tell application \"Infloww\" to activate");
    EXPECT_EQ(activation_script(""), "tell application \"\" to activate");
}

// The copy handler either replaces the clipboard or leaves it alone; the result is the copied text
// untrimmed, else the earlier text when the copy is whitespace only or absent, else empty, and
// empty whenever the clipboard cannot be read.
TEST(CaptureSelection, CopiedTextElseEarlierTextElseEmpty) {
    struct Case {
        const char* name;
        std::optional<QString> before;
        std::optional<QString> copied;  // nothing: the copy leaves the clipboard as it was
        bool reads_fail;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"selection copied, untrimmed", "old", " new text \n", false, " new text \n"},
        {"nothing selected", " old ", std::nullopt, false, " old "},
        {"whitespace copied", " old ", QString::fromUtf8(" \u00A0\n"), false, " old "},
        {"no text before or after", std::nullopt, std::nullopt, false, ""},
        {"no text before, whitespace copied", std::nullopt, "\t", false, ""},
        {"clipboard unreadable", "old", "new", true, ""},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.app->set_clipboard(c.before);
        rig.app->set_fail_reads(c.reads_fail);
        // Stands in for the front app putting its selection on the clipboard while the copy
        // keystroke runs.
        rig.scripts.on(COPY_KEYSTROKE_SCRIPT, [&](const QString&) {
            if (c.copied) {
                rig.app->set_clipboard(c.copied);
            }
            return ScriptRun::finished(0, {}, {});
        });
        EXPECT_EQ(capture_selection(*rig.app, rig.scripts, *rig.clock), c.expected) << c.name;
        // Every case runs exactly one copy followed by one 120 ms wait, whatever the clipboard
        // held.
        EXPECT_EQ(rig.timeline(), (std::vector<QString>{"run copy", "sleep 120"})) << c.name;
        EXPECT_EQ(rig.app->clipboard_writes().size(), 0u) << c.name;  // never restored
    }
}

// A copy keystroke that cannot even launch still leaves capture_selection returning the
// clipboard's earlier text.
TEST(CaptureSelection, IgnoresAFailingCopy) {
    Rig rig;
    rig.app->set_clipboard("old");
    rig.scripts.answer(COPY_KEYSTROKE_SCRIPT, ScriptRun::launch_failed("gone"));
    EXPECT_EQ(capture_selection(*rig.app, rig.scripts, *rig.clock), "old");
}

// One paste scenario: the request, the clipboard before, an optional write error, the paste
// script's answer, and the expected timeline, error, final clipboard and clipboard writes in
// order.
struct PasteCase {
    const char* name;
    PasteRequest request;
    std::optional<QString> before;
    std::optional<QString> write_error;
    ScriptRun paste_run;
    std::vector<QString> timeline;
    std::optional<QString> error;
    std::optional<QString> after;
    std::vector<QString> writes;
};

ScriptRun ok_run() {
    return ScriptRun::finished(0, {}, {});
}

// Judging by the timelines, the request's second field picks paste+send over paste, the third
// names an app to activate first, and the last adds select-all and delete; a target means a 280 ms
// wait where there is otherwise 180 ms, then 40 ms before the paste and 220 ms before the restore.
TEST(PasteText, SequencesAndClipboardOutcomes) {
    // The activation script appears whole in the timeline because short_name has no entry for it.
    const QString activate_infloww = "run tell application \"Infloww\" to activate";
    const std::vector<PasteCase> cases = {
        {"plain paste to the front app, restored later",
         {"reply", false, std::nullopt, false}, "earlier", std::nullopt, ok_run(),
         {"sleep 180", "sleep 40", "run paste", "sleep 220"}, std::nullopt, "earlier", {"reply", "earlier"}},
        {"target, clear, send",
         {"reply", true, "Infloww", true}, "earlier", std::nullopt, ok_run(),
         {activate_infloww, "sleep 280", "run select-all", "sleep 60", "run delete", "sleep 60", "sleep 40",
          "run paste+send", "sleep 220"},
         std::nullopt, "earlier", {"reply", "earlier"}},
        {"quotes dropped from the target",
         {"reply", false, "\"Infl\"oww", false}, "earlier", std::nullopt, ok_run(),
         {activate_infloww, "sleep 280", "sleep 40", "run paste", "sleep 220"}, std::nullopt, "earlier",
         {"reply", "earlier"}},
        {"empty target still activates",
         {"reply", false, QString(""), false}, "earlier", std::nullopt, ok_run(),
         {"run tell application \"\" to activate", "sleep 280", "sleep 40", "run paste", "sleep 220"}, std::nullopt,
         "earlier", {"reply", "earlier"}},
        {"no text before: the reply stays",
         {"reply", false, std::nullopt, false}, std::nullopt, std::nullopt, ok_run(),
         {"sleep 180", "sleep 40", "run paste"}, std::nullopt, "reply", {"reply"}},
        {"clipboard write fails: nothing pasted",
         {"reply", true, "Infloww", false}, "earlier", "clipboard busy", ok_run(),
         {activate_infloww, "sleep 280"}, "clipboard write failed: clipboard busy", "earlier", {}},
        {"paste script does not start: earlier text back at once",
         {"reply", false, std::nullopt, false}, "earlier", std::nullopt,
         ScriptRun::launch_failed("No such file or directory"), {"sleep 180", "sleep 40", "run paste"},
         "osascript failed: No such file or directory", "earlier", {"reply", "earlier"}},
        {"paste script fails: its trimmed error, earlier text back at once",
         {"reply", true, std::nullopt, false}, "earlier", std::nullopt,
         ScriptRun::finished(1, "", "  execution error: not allowed assistive access. (-25211)\n"),
         {"sleep 180", "sleep 40", "run paste+send"}, "execution error: not allowed assistive access. (-25211)",
         "earlier", {"reply", "earlier"}},
        {"paste script fails silently: empty error text",
         {"reply", false, std::nullopt, false}, std::nullopt, std::nullopt, ScriptRun::finished(1, "", ""),
         {"sleep 180", "sleep 40", "run paste"}, QString(""), "reply", {"reply"}},
    };
    for (const PasteCase& c : cases) {
        Rig rig;
        rig.app->set_clipboard(c.before);
        rig.app->set_write_error(c.write_error);
        rig.scripts.answer(PASTE_KEYSTROKE_SCRIPT, c.paste_run);
        rig.scripts.answer(paste_and_send_script(), c.paste_run);

        // The test calls restore_clipboard itself, and only when the outcome carries something to
        // restore; with no earlier text there is none, so the reply stays and only one write
        // happens.
        const PasteOutcome outcome = paste_text(*rig.app, rig.scripts, *rig.clock, c.request);
        if (outcome.restore) {
            restore_clipboard(*rig.app, *rig.clock, *outcome.restore);
        }

        EXPECT_EQ(outcome.error, c.error) << c.name;
        // The restore's write may come from another thread, so the test waits for the expected
        // number of writes before comparing them.
        ASSERT_TRUE(rig.app->wait_for_clipboard_writes(c.writes.size())) << c.name;
        EXPECT_EQ(rig.app->clipboard_writes(), c.writes) << c.name;
        EXPECT_EQ(rig.app->clipboard(), c.after) << c.name;
        EXPECT_EQ(rig.timeline(), c.timeline) << c.name;
    }
}

// With a write lag the fake clipboard keeps showing the earlier text for that many reads;
// paste_text must wait for the reply to appear and type nothing if it never does.
TEST(PasteText, TypesNothingUntilTheClipboardShowsTheReply) {
    struct Case {
        const char* name;
        std::optional<int> lag;  // reads before the write shows; nothing: never
        std::optional<QString> error;
        std::vector<QString> scripts;
    };
    const std::vector<Case> cases = {
        {"shown on the third read", 3, std::nullopt, {PASTE_KEYSTROKE_SCRIPT}},
        {"never shown: refused", std::nullopt, "clipboard write failed: the system clipboard did not accept the text", {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.app->set_clipboard("earlier");
        rig.app->set_write_lag(c.lag);
        const PasteOutcome outcome = paste_text(*rig.app, rig.scripts, *rig.clock, {"reply", false, std::nullopt, false});
        EXPECT_EQ(outcome.error, c.error) << c.name;
        // Only the keystroke list is checked: the paste script once the reply shows, no script at
        // all when it never does.
        EXPECT_EQ(rig.scripts.scripts(), c.scripts) << c.name;
    }
}

// The sleep hook changes the clipboard during the single 220 ms wait, standing in for anything
// that happens while the target reads the paste; the user's text "mine" goes back only when the
// clipboard still holds the pasted "reply".
TEST(RestoreClipboard, PutsTheUserTextBackOnlyOverThePastedReply) {
    struct Case {
        const char* name;
        std::optional<QString> at_restore;  // the clipboard once the target has read it
        std::optional<QString> after;
    };
    const std::vector<Case> cases = {
        {"still the reply", "reply", "mine"},
        {"the user copied meanwhile", "copied later", "copied later"},
        {"no text any more", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.clock->set_sleep_hook([&](std::chrono::milliseconds) { rig.app->set_clipboard(c.at_restore); });
        restore_clipboard(*rig.app, *rig.clock, {"mine", "reply"});
        EXPECT_EQ(rig.app->clipboard(), c.after) << c.name;
        EXPECT_EQ(rig.clock->sleeps_ms(), std::vector<long long>{220}) << c.name;
    }
}

// Walks one countdown through a window that runs out and a window cancelled twice, checking each
// call's return value.
TEST(SendCountdown, OnlyACancelInsideTheWindowStopsTheSend) {
    SendCountdown countdown;
    EXPECT_FALSE(countdown.cancel());  // a late Esc from before
    countdown.begin();
    EXPECT_TRUE(countdown.finish());
    EXPECT_FALSE(countdown.cancel());  // after the Return went

    countdown.begin();
    EXPECT_TRUE(countdown.cancel());
    EXPECT_FALSE(countdown.cancel());  // Esc and the tray together: one cancel
    EXPECT_FALSE(countdown.finish());
    countdown.begin();  // the next send starts clean
    EXPECT_FALSE(countdown.cancelled());
}

// Each case opens a 2000 ms window with "mine" to restore over "reply"; shown is the expected
// sequence given to the fake app's countdown display, ending with nullopt, and scripts lists what
// ran after the window.
TEST(SendAfterCountdown, WaitsOutTheWindowUnlessCancelled) {
    struct Case {
        const char* name;
        std::optional<QString> target;
        long long cancel_after_ms;  // -1: never
        ScriptRun return_run;
        std::optional<QString> error;
        bool sent;
        std::vector<std::optional<int>> shown;
        std::vector<QString> scripts;
    };
    const std::vector<Case> cases = {
        {"runs out: Return", std::nullopt, -1, ok_run(), std::nullopt, true, {2, 1, std::nullopt}, {"return"}},
        {"runs out: the target first", "Infloww", -1, ok_run(), std::nullopt, true, {2, 1, std::nullopt},
         {"tell application \"Infloww\" to activate", "return"}},
        {"cancelled during the restore", std::nullopt, 0, ok_run(), std::nullopt, false, {2, std::nullopt}, {}},
        {"cancelled in the last second", std::nullopt, 1500, ok_run(), std::nullopt, false, {2, 1, std::nullopt}, {}},
        {"Return fails", std::nullopt, -1, ScriptRun::finished(1, {}, "no access (-25211)\n"),
         QString("no access (-25211)"), false, {2, 1, std::nullopt}, {"return"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        SendCountdown countdown;
        rig.app->set_clipboard("reply");
        rig.scripts.answer(RETURN_KEYSTROKE_SCRIPT, c.return_run);
        const Clock::time_point start = rig.clock->now();
        // Cancels at the first wait that starts at or past cancel_after_ms on the fake clock; a
        // value of 0 lands at the first wait, so only 2 is shown and no script runs.
        rig.clock->set_sleep_hook([&](std::chrono::milliseconds) {
            if (c.cancel_after_ms >= 0 && rig.clock->now() - start >= std::chrono::milliseconds(c.cancel_after_ms)) {
                countdown.cancel();
            }
        });
        const DelayedSendOutcome outcome = send_after_countdown(
            *rig.app, rig.scripts, *rig.clock, countdown,
            {std::chrono::milliseconds(2000), c.target, ClipboardRestore{"mine", "reply"}});
        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(outcome.sent, c.sent) << c.name;
        EXPECT_EQ(rig.app->countdown_shown(), c.shown) << c.name;
        EXPECT_EQ(rig.app->clipboard(), "mine") << c.name;  // the restore falls inside the window
        // Shortens the Return script to "return" and keeps any other script, such as an
        // activation, as its full text.
        std::vector<QString> scripts;
        for (const QString& script : rig.scripts.scripts()) {
            scripts.push_back(script == RETURN_KEYSTROKE_SCRIPT ? QStringLiteral("return") : script);
        }
        EXPECT_EQ(scripts, c.scripts) << c.name;
    }
}

// Records each argument list and answers every call with the same fixed failure, or with nothing.
class RecordingOpener final : public Opener {
public:
    explicit RecordingOpener(std::optional<QString> failure) : failure_(std::move(failure)) {}
    std::optional<QString> open(const QStringList& arguments) override {
        calls.push_back(arguments);
        return failure_;
    }
    std::vector<QStringList> calls;

private:
    std::optional<QString> failure_;
};

// Runs both helpers with a working and a failing opener: a failure comes back prefixed with "open
// failed: ", and the recorded calls are the same either way, "-a Infloww" and then the
// accessibility settings URL.
TEST(Opening, FocusInflowwAndAccessibilitySettings) {
    for (const std::optional<QString>& failure : {std::optional<QString>(), std::optional<QString>("no such program")}) {
        const std::optional<QString> expected =
            failure ? std::optional<QString>("open failed: " + *failure) : std::nullopt;
        RecordingOpener opener(failure);
        EXPECT_EQ(focus_infloww(opener), expected);
        EXPECT_EQ(open_accessibility_settings(opener), expected);
        EXPECT_EQ(opener.calls,
                  (std::vector<QStringList>{{"-a", "Infloww"},
                                            {"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}}));
    }
}

}  // namespace
}  // namespace pb
