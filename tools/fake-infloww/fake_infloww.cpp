/*
 * FakeInfloww answers the AppleScript texts the bridge sends through osascript, keeping the chat
 * app's state as files in a state folder. Those files hold the frontmost app, the chat transcript,
 * the composer and its select-all mark, the selection and a log of keys. run sends activate
 * commands to activate and all other scripts to system_events. system_events refuses unknown
 * scripts, applies the accessibility denial and any forced dump or paste outcome, then lets act
 * answer or change the files. Each keystroke handler logs its key first and changes the composer
 * or chat only while infloww_frontmost holds; paste reads the shared Clipboard and copy writes it.
 */
#include "fake_infloww.h"

#include "bridge/accessibility.h"
#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"

#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace pb::fake {

namespace {

const QString kFrontmost = QStringLiteral("frontmost");
const QString kAccessibility = QStringLiteral("accessibility");
const QString kChat = QStringLiteral("chat.txt");
const QString kComposer = QStringLiteral("composer.txt");
const QString kComposerSelected = QStringLiteral("composer_selected");
const QString kSelection = QStringLiteral("selection.txt");
const QString kKeys = QStringLiteral("keys.log");

const QString kDefaultFrontmost = QStringLiteral("Finder");

// What macOS prints when the calling program lacks the Accessibility grant.
const QByteArray kRefusal =
    "36:93: execution error: System Events got an error: osascript is not allowed assistive access. (-25211)\n";

// Exit 1, empty stdout, and the message plus a newline on stderr.
Outcome error(const QString& message) {
    return {1, QByteArray(), message.toUtf8() + '\n'};
}

}  // namespace

Outcome FakeInfloww::run(const QString& script) {
    // Anchored match: the whole script must be exactly this sentence, and the empty name it allows
    // is rejected in activate.
    static const QRegularExpression activation(QStringLiteral(R"re(^tell application "([^"]*)" to activate$)re"));
    if (const auto match = activation.match(script); match.hasMatch()) {
        return activate(match.captured(1));
    }
    return system_events(script);
}

Outcome FakeInfloww::activate(const QString& name) {
    // Rejected before any key is logged or the frontmost app changes.
    if (name.isEmpty()) {
        return error(QStringLiteral("0:27: execution error: Can’t get application \"\". (-1728)"));
    }
    press(QStringLiteral("activate ") + name);
    // Any non-empty name becomes the frontmost app.
    state_.write(kFrontmost, name.toUtf8());
    return {};
}

Outcome FakeInfloww::system_events(const QString& script) {
    // Scripts are matched by exact text against the bridge's constants and the text of
    // paste_and_send_script().
    const bool known = script == FRONTMOST_APP_SCRIPT || script == CHAT_DUMP_SCRIPT
        || script == COPY_KEYSTROKE_SCRIPT || script == SELECT_ALL_KEYSTROKE_SCRIPT
        || script == DELETE_KEYSTROKE_SCRIPT || script == PASTE_KEYSTROKE_SCRIPT
        || script == RETURN_KEYSTROKE_SCRIPT || script == paste_and_send_script();
    if (!known) {
        // The script's length is used as the error column.
        return error(QStringLiteral("0:%1: syntax error: fake-infloww does not know this script. (-2741)")
                         .arg(script.size()));
    }
    // Checked after the script is recognized, so unknown scripts still get the syntax error when
    // access is denied.
    if (state_.read_text(kAccessibility).trimmed() == QLatin1String("denied")) {
        return {1, QByteArray(), kRefusal};
    }

    // Knobs let a test make the dump or a paste fail: "<kind>_exit_status", "<kind>_stderr".
    const bool is_paste = script == PASTE_KEYSTROKE_SCRIPT || script == paste_and_send_script();
    const std::optional<Outcome> forced =
        forced_outcome(script == CHAT_DUMP_SCRIPT ? QStringLiteral("dump") : is_paste ? QStringLiteral("paste") : QString());
    // A nonzero forced status returns before act, so a forced paste failure leaves the composer
    // alone. A stderr file without a status file also fails, with status 1. To act and still print
    // stderr, put 0 in e.g. dump_exit_status next to dump_stderr.
    if (forced && forced->status != 0) {
        return *forced;
    }
    Outcome outcome = act(script);
    if (forced) {
        outcome.err = forced->err;
    }
    return outcome;
}

Outcome FakeInfloww::act(const QString& script) {
    if (script == FRONTMOST_APP_SCRIPT) {
        // With no frontmost file the answer is Finder.
        return {0, state_.read_text(kFrontmost, kDefaultFrontmost).trimmed().toUtf8() + '\n', QByteArray()};
    }
    if (script == CHAT_DUMP_SCRIPT) {
        // No chat file: Infloww is not running, and the script answers "".
        return {0, state_.read(kChat).value_or(QByteArray()) + '\n', QByteArray()};
    }
    if (script == COPY_KEYSTROKE_SCRIPT) {
        copy();
    } else if (script == SELECT_ALL_KEYSTROKE_SCRIPT) {
        select_all();
    } else if (script == DELETE_KEYSTROKE_SCRIPT) {
        delete_key();
    } else if (script == RETURN_KEYSTROKE_SCRIPT) {
        press_return();
    } else if (script == PASTE_KEYSTROKE_SCRIPT) {
        paste();
    } else {
        paste();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));  // the script's "delay 0.12"
        press_return();
    }
    return {};
}

std::optional<Outcome> FakeInfloww::forced_outcome(const QString& kind) const {
    const QString status_file = kind + QStringLiteral("_exit_status");
    const QString stderr_file = kind + QStringLiteral("_stderr");
    // Only dump and paste have knobs; an empty kind or no knob file means no forced outcome.
    if (kind.isEmpty() || (!state_.exists(status_file) && !state_.exists(stderr_file))) {
        return std::nullopt;
    }
    bool ok = false;
    // A missing or non-numeric status file gives status 1; a missing stderr file gives empty
    // stderr.
    const int status = state_.read_text(status_file).trimmed().toInt(&ok);
    return Outcome{ok ? status : 1, QByteArray(), state_.read(stderr_file).value_or(QByteArray())};
}

bool FakeInfloww::infloww_frontmost() const {
    return state_.read_text(kFrontmost, kDefaultFrontmost).trimmed().compare(QLatin1String("Infloww"),
                                                                               Qt::CaseInsensitive) == 0;
}

// Every key is logged, even when it has no effect because another app is in front.
void FakeInfloww::press(const QString& key) {
    state_.append_line(kKeys, key);
}

void FakeInfloww::copy() {
    press(QStringLiteral("cmd+c"));
    // Nothing selected: the clipboard keeps what it held.
    if (const auto selection = state_.read(kSelection)) {
        clipboard_.write(QString::fromUtf8(*selection));
    }
}

void FakeInfloww::select_all() {
    press(QStringLiteral("cmd+a"));
    // Select-all is a marker file, which delete, paste and return consume.
    if (infloww_frontmost()) {
        state_.write(kComposerSelected, QByteArray());
    }
}

void FakeInfloww::delete_key() {
    press(QStringLiteral("delete"));
    if (!infloww_frontmost()) {
        return;
    }
    QString composer = state_.read_text(kComposer);
    // With the mark, delete empties the composer; without it, one character goes, e.g. hey becomes
    // he, and an empty composer stays empty.
    if (state_.exists(kComposerSelected)) {
        composer.clear();
        state_.remove(kComposerSelected);
    } else {
        composer.chop(1);
    }
    state_.write(kComposer, composer.toUtf8());
}

void FakeInfloww::paste() {
    press(QStringLiteral("cmd+v"));
    if (!infloww_frontmost()) {
        return;
    }
    const std::optional<QString> text = clipboard_.read();
    // No clipboard text: nothing changes and the select-all mark stays.
    if (!text) {
        return;
    }
    // A marked composer is replaced, otherwise the text is appended; e.g. composer hi plus
    // clipboard " there" gives "hi there".
    const QString composer = state_.exists(kComposerSelected) ? QString() : state_.read_text(kComposer);
    state_.remove(kComposerSelected);
    state_.write(kComposer, (composer + *text).toUtf8());
}

void FakeInfloww::press_return() {
    press(QStringLiteral("return"));
    if (!infloww_frontmost()) {
        return;
    }
    const QByteArray composer = state_.read(kComposer).value_or(QByteArray());
    // An empty composer sends nothing.
    if (composer.isEmpty()) {
        return;
    }
    QByteArray chat = state_.read(kChat).value_or(QByteArray());
    // Ensures the chat ends in a newline so the sent text starts its own line.
    if (!chat.isEmpty() && !chat.endsWith('\n')) {
        chat.append('\n');
    }
    state_.write(kChat, chat + composer + '\n');
    // Sending empties the composer and drops any select-all mark.
    state_.write(kComposer, QByteArray());
    state_.remove(kComposerSelected);
}

}  // namespace pb::fake
