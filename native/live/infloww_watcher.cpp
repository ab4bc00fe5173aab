#include "live/infloww_watcher.h"

#include "bridge/chat_reader.h"
#include "common/text.h"

#include <QSet>

#include <utility>

namespace pb {

std::optional<QString> newest_unseen_line(const QString& snapshot, const QString& previous,
                                          const QStringList& exclusions) {
    QSet<QString> seen;
    for (const QString& line : split_snapshot_lines(previous)) {
        const QString trimmed = trim_unicode(line);
        if (!trimmed.isEmpty()) {
            seen.insert(trimmed);
        }
    }
    const QStringList lines = split_snapshot_lines(snapshot);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = trim_unicode(*it);
        if (has_watchable_length(line) && !seen.contains(line) && !exclusions.contains(line)) {
            return line;
        }
    }
    return std::nullopt;
}

InflowwWatcher::InflowwWatcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                               std::shared_ptr<ScriptRunner> scripts, std::shared_ptr<Clock> clock)
    : live_(std::move(live)), app_(std::move(app)), scripts_(std::move(scripts)), clock_(std::move(clock)) {}

void InflowwWatcher::tick() {
    // A settled detection is sent even when the mode has been switched off meanwhile.
    if (const auto settled = pending_.take_settled(clock_->now())) {
        app_->emit_all(QStringLiteral("infloww://fan-message"), live_trigger_payload(*settled));
    }
    if (!live_->infloww_enabled || !infloww_is_frontmost(*scripts_)) {
        return;
    }
    const QString snapshot = read_infloww_chat_text(*scripts_);
    if (snapshot.isEmpty()) {
        return;
    }
    // The previous snapshot survives mode switches, so a switch-on compares against what
    // the window showed when the mode was last on.
    const QString previous = live_->last_infloww_snapshot();
    if (snapshot == previous) {
        return;
    }
    const std::optional<QString> line = newest_unseen_line(snapshot, previous, live_->recent_self_replies());
    live_->set_last_infloww_snapshot(snapshot);
    if (line) {
        pending_.replace(*line, clock_->now());
    }
}

}  // namespace pb
