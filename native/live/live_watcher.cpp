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
    // The user's own pasted reply passes through the clipboard for a moment and is never
    // reported. It is not kept as the last copied text either: the paste puts the user's
    // earlier text back right after, and that text (usually the fan message just answered)
    // must not then look newly copied and be drafted a second time.
    const QString self_reply = trim_unicode(live_->last_self_reply());
    if (!self_reply.isEmpty() && self_reply == text) {
        return;
    }
    live_->set_last_clipboard_text(text);
    pending_.replace(text, clock_->now());
}

}  // namespace pb
