#include "commands/command_table.h"

#include "bridge/accessibility.h"
#include "bridge/capture_paste.h"
#include "bridge/chat_reader.h"

#include <optional>

namespace pb {
namespace {

CommandAnswer value(QJsonValue result) { return CommandAnswer{true, std::move(result), {}, {}}; }
CommandAnswer null_value() { return value(QJsonValue::Null); }
CommandAnswer error(QString text) { return CommandAnswer{false, QJsonValue::Null, std::move(text), {}}; }
CommandAnswer from_outcome(const std::optional<QString>& failure) {
    return failure ? error(*failure) : null_value();
}

Result<QString> fan_line(const CoreContext& context) {
    // The reader copies the exclusion set itself, under its lock, once the dump is in.
    const std::shared_ptr<LiveState> live = context.live;
    return read_infloww_fan_line(*context.scripts, [live] { return live->recent_self_replies(); });
}

std::vector<Command> build_table() {
    using Args = const CommandArgs&;
    using Ctx = const CoreContext&;
    return {
        {"open_settings", Runs::at_once, {}, [](Ctx c, Args) { c.app->show_settings(); return null_value(); }},
        {"hide_panel", Runs::at_once, {}, [](Ctx c, Args) { c.app->hide_panel(); return null_value(); }},
        {"trigger_panel", Runs::at_once,
         {{"selection", ArgType::optional_text}},
         [](Ctx c, Args a) {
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
          {"replaceExisting", ArgType::optional_flag}},
         [](Ctx c, Args a) {
             const PasteRequest request{a.text("text"), a.flag("alsoSend"), a.optional_text("targetApp"),
                                        a.flag("replaceExisting")};
             const PasteOutcome outcome = paste_text(*c.app, *c.scripts, *c.clock, request);
             CommandAnswer answer = from_outcome(outcome.error);
             if (outcome.restore) {
                 answer.follow_up = [app = c.app, clock = c.clock, restore = *outcome.restore] {
                     restore_clipboard(*app, *clock, restore);
                 };
             }
             return answer;
         }},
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

const std::vector<Command>& command_table() {
    static const std::vector<Command> table = build_table();
    return table;
}

}  // namespace pb
