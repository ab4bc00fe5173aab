#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace pb {

// The one record shared by commands, watchers, the tray and the hotkey routine.
// One lock per text field, never two held at once; the mode flags are plain atomics.
class LiveState {
public:
    static constexpr int kMaxRecentSelfReplies = 8;

    std::atomic<bool> live_enabled{false};
    std::atomic<bool> infloww_enabled{false};

    void note_self_reply(const QString& text);
    QStringList recent_self_replies() const;  // the exclusion-set copy

    QString last_clipboard_text() const;
    void set_last_clipboard_text(const QString& text);
    QString last_self_reply() const;
    QString last_infloww_snapshot() const;
    void set_last_infloww_snapshot(const QString& text);

private:
    mutable std::mutex recent_mutex_;
    QStringList recent_self_replies_;
    mutable std::mutex clipboard_mutex_;
    QString last_clipboard_text_;
    mutable std::mutex self_reply_mutex_;
    QString last_self_reply_;
    mutable std::mutex snapshot_mutex_;
    QString last_infloww_snapshot_;
};

}  // namespace pb
