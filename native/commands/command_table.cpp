/*
 * Defines the fixed command table the dispatcher searches by name. Each row pairs a name, where it
 * runs, its argument specs and a body that works through the CoreContext. The helpers turn bridge
 * results into CommandAnswers: a value, null, or one error text, where an optional failure becomes
 * either error or null. In the table shown, only paste attaches a follow_up, so its clipboard
 * restore runs after its answer is sent. The table is built once on first use and then shared.
 */
#include "commands/command_table.h"

#include "bridge/accessibility.h"
#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"

#include <optional>

namespace pb {
namespace {

// An ok answer with no error text and no follow-up.
CommandAnswer value(QJsonValue result) { return CommandAnswer{true, std::move(result), {}, {}}; }
CommandAnswer null_value() { return value(QJsonValue::Null); }
CommandAnswer error(QString text) { return CommandAnswer{false, QJsonValue::Null, std::move(text), {}}; }
CommandAnswer from_outcome(const std::optional<QString>& failure) {
    // nullopt means the step succeeded, which is answered as null.
    return failure ? error(*failure) : null_value();
}

// Capturing the shared_ptr by value keeps the LiveState alive for as long as the callback exists,
// independent of the context reference.
Result<QString> fan_line(const CoreContext& context) {
    // The reader copies the exclusion set itself, under its lock, once the dump is in.
    const std::shared_ptr<LiveState> live = context.live;
    return read_infloww_fan_line(*context.scripts, [live] { return live->recent_self_replies(); });
}

// The longest countdown a chatter can set before an automatic Return.
constexpr double kMaxSendDelayMs = 5000;

// With `sendDelayMs` and `alsoSend`, the Return waits out a countdown that can be cancelled,
// and the answer says "sent" or "cancelled"; otherwise it is null.
CommandAnswer paste(const CoreContext& c, const CommandArgs& a) {
    const std::optional<double> delay_ms = a.optional_number("sendDelayMs");
    // The negated range test also rejects NaN, since every comparison with NaN is false. For
    // example, 5000 passes but 5000.5 is refused before anything is pasted.
    if (delay_ms && !(*delay_ms >= 0 && *delay_ms <= kMaxSendDelayMs)) {
        return error(QStringLiteral("invalid args `sendDelayMs` for command `paste_text`: expected 0 to 5000"));
    }
    // Example: alsoSend true with sendDelayMs 2000 makes delayed true, so the request's send flag
    // is false and paste_text pastes without Return. With alsoSend false, any delay is ignored and
    // the answer is null.
    const bool delayed = a.flag("alsoSend") && delay_ms.value_or(0) > 0;
    // flag() reads a missing replaceExisting as false.
    const PasteRequest request{a.text("text"), a.flag("alsoSend") && !delayed, a.optional_text("targetApp"),
                               a.flag("replaceExisting")};
    const PasteOutcome outcome = paste_text(*c.app, *c.scripts, *c.clock, request);
    if (outcome.error) {
        return error(*outcome.error);
    }
    if (delayed) {
        // The cast truncates, so 1500.7 ms waits 1500. Here the restore goes to the countdown, so
        // this answer carries no follow_up.
        const DelayedSend send{std::chrono::milliseconds(static_cast<long long>(*delay_ms)), request.target_app,
                               outcome.restore};
        const DelayedSendOutcome sent = send_after_countdown(*c.app, *c.scripts, *c.clock, *c.countdown, send);
        if (sent.error) {
            return error(*sent.error);
        }
        return value(sent.sent ? QStringLiteral("sent") : QStringLiteral("cancelled"));
    }
    CommandAnswer answer = null_value();
    if (outcome.restore) {
        // The lambda owns shared_ptr copies and its own copy of the restore, so it stays valid
        // after this function returns, when the worker runs it.
        answer.follow_up = [app = c.app, clock = c.clock, restore = *outcome.restore] {
            restore_clipboard(*app, *clock, restore);
        };
    }
    return answer;
}

std::vector<Command> build_table() {
    using Args = const CommandArgs&;
    using Ctx = const CoreContext&;
    // Row order is the order command_names lists the commands. cancel_send and the state commands
    // run at_once, so they answer while a worker job, such as a paste counting down, is still
    // running.
    return {
        {"open_settings", Runs::at_once, {}, [](Ctx c, Args) { c.app->show_settings(); return null_value(); }},
        {"hide_panel", Runs::at_once, {}, [](Ctx c, Args) { c.app->hide_panel(); return null_value(); }},
        {"trigger_panel", Runs::at_once,
         {{"selection", ArgType::optional_text}},
         [](Ctx c, Args a) {
             // A missing or null selection opens the panel with an empty string.
             c.app->show_panel(a.optional_text("selection").value_or(QString()), QStringLiteral("manual"));
             return null_value();
         }},
        {"suggest_for_current_infloww", Runs::on_worker, {},
         [](Ctx c, Args) {
             const Result<QString> line = fan_line(c);
             if (!line.is_ok()) {
                 return error(line.error());
             }
             c.app->show_panel(line.value(), QStringLiteral("infloww-manual"));
             return null_value();
         }},
        {"read_infloww_fan_line", Runs::on_worker, {},
         [](Ctx c, Args) {
             const Result<QString> line = fan_line(c);
             return line.is_ok() ? value(line.value()) : error(line.error());
         }},
        {"capture_selection", Runs::on_worker, {},
         [](Ctx c, Args) { return value(capture_selection(*c.app, *c.scripts, *c.clock)); }},
        {"paste_text", Runs::on_worker,
         {{"text", ArgType::text},
          {"alsoSend", ArgType::flag},
          {"targetApp", ArgType::optional_text},
          {"replaceExisting", ArgType::optional_flag},
          {"sendDelayMs", ArgType::optional_number}},
         [](Ctx c, Args a) { return paste(c, a); }},
        {"cancel_send", Runs::at_once, {}, [](Ctx c, Args) { return value(c.countdown->cancel()); }},
        {"set_live_mode", Runs::at_once,
         {{"enabled", ArgType::flag}},
         [](Ctx c, Args a) { c.live->live_enabled = a.flag("enabled"); return null_value(); }},
        {"get_live_mode", Runs::at_once, {}, [](Ctx c, Args) { return value(c.live->live_enabled.load()); }},
        {"note_self_reply", Runs::at_once,
         {{"text", ArgType::text}},
         [](Ctx c, Args a) { c.live->note_self_reply(a.text("text")); return null_value(); }},
        {"set_infloww_mode", Runs::at_once,
         {{"enabled", ArgType::flag}},
         [](Ctx c, Args a) { c.live->infloww_enabled = a.flag("enabled"); return null_value(); }},
        {"get_infloww_mode", Runs::at_once, {}, [](Ctx c, Args) { return value(c.live->infloww_enabled.load()); }},
        {"check_accessibility", Runs::on_worker, {}, [](Ctx c, Args) { return value(check_accessibility(*c.scripts)); }},
        {"open_accessibility_settings", Runs::on_worker, {},
         [](Ctx c, Args) { return from_outcome(open_accessibility_settings(*c.opener)); }},
        {"focus_infloww", Runs::on_worker, {}, [](Ctx c, Args) { return from_outcome(focus_infloww(*c.opener)); }},
        {"probe_infloww", Runs::on_worker, {}, [](Ctx c, Args) { return value(read_infloww_chat_text(*c.scripts)); }},
    };
}

}  // namespace

// The function-local static is initialised once, thread-safely. The reference it returns lives for
// the whole program, which find_command relies on when it hands out pointers into the table.
const std::vector<Command>& command_table() {
    static const std::vector<Command> table = build_table();
    return table;
}

}  // namespace pb
