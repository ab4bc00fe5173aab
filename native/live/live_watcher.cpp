#include "live/live_watcher.h"

#include "common/text.h"

#include <utility>

namespace pb {

LiveWatcher::LiveWatcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                         std::shared_ptr<Clock> clock)
    : live_(std::move(live)), app_(std::move(app)), clock_(std::move(clock)) {}

void LiveWatcher::tick() {
    // A settled detection is sent even when live mode has been switched off meanwhile.
    if (const auto settled = pending_.take_settled(clock_->now())) {
        app_->emit_all(QStringLiteral("live://fan-message"), live_trigger_payload(*settled));
    }
    if (!live_->live_enabled) {
        return;
    }
    const std::optional<QString> clipboard = app_->read_clipboard_text();
    if (!clipboard) {
        return;
    }
    const QString text = trim_unicode(*clipboard);
    if (!has_watchable_length(text) || text == live_->last_clipboard_text()) {
        return;
    }
    live_->set_last_clipboard_text(text);
    // The user's own pasted reply passes through the clipboard; it is remembered as seen
    // but never reported.
    const QString self_reply = trim_unicode(live_->last_self_reply());
    if (!self_reply.isEmpty() && self_reply == text) {
        return;
    }
    pending_.replace(text, clock_->now());
}

}  // namespace pb
