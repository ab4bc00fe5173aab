#include "live/live_state.h"

#include "common/text.h"

namespace pb {

void LiveState::note_self_reply(const QString& text) {
    const QString trimmed = trim_unicode(text);
    {
        std::lock_guard lock(self_reply_mutex_);
        last_self_reply_ = trimmed;
    }
    if (trimmed.isEmpty()) {
        return;
    }
    std::lock_guard lock(recent_mutex_);
    recent_self_replies_.append(trimmed);
    while (recent_self_replies_.size() > kMaxRecentSelfReplies) {
        recent_self_replies_.removeFirst();
    }
}

QStringList LiveState::recent_self_replies() const {
    std::lock_guard lock(recent_mutex_);
    return recent_self_replies_;
}

QString LiveState::last_clipboard_text() const {
    std::lock_guard lock(clipboard_mutex_);
    return last_clipboard_text_;
}

void LiveState::set_last_clipboard_text(const QString& text) {
    std::lock_guard lock(clipboard_mutex_);
    last_clipboard_text_ = text;
}

QString LiveState::last_self_reply() const {
    std::lock_guard lock(self_reply_mutex_);
    return last_self_reply_;
}

QString LiveState::last_infloww_snapshot() const {
    std::lock_guard lock(snapshot_mutex_);
    return last_infloww_snapshot_;
}

void LiveState::set_last_infloww_snapshot(const QString& text) {
    std::lock_guard lock(snapshot_mutex_);
    last_infloww_snapshot_ = text;
}

}  // namespace pb
