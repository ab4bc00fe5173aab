/*
 * In-memory AppHandle whose methods all take one mutex, so a test can drive it from the command or
 * watcher threads and read it from the test thread. Clipboard writes, events and panel opens
 * notify a condition variable, and the wait_for_* helpers block on it until a count is reached or
 * the timeout passes. Clipboard behaviour is set through controls: a write error refuses writes,
 * failing reads hide the content, and a write lag keeps an accepted write invisible until enough
 * reads have happened. Getters return copies taken under the lock.
 */
#pragma once

#include "common/app_handle.h"

#include <QJsonValue>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pb::testing {

// An in-memory shell: a text clipboard that can be told to fail, and a record of every
// event, window call and exit. Thread-safe, because restore and watcher threads use it;
// wait_for_clipboard_writes lets a test wait for such a thread without sleeping blindly.
class FakeAppHandle final : public AppHandle {
public:
    struct Event {
        QString label;  // empty for emit_all
        QString name;
        QJsonValue payload;
    };
    struct PanelOpen {
        QString selection;
        QString source;
    };

    // Every read is counted, even a failing one, and advances a pending lagged write: with a lag
    // of 2 the first read decrements the count from 2 to 1 and still returns the old text, and the
    // second finds 1 and moves the write onto the clipboard. With no count the pending write is
    // never shown.
    std::optional<QString> read_clipboard_text() override {
        std::lock_guard lock(mutex_);
        ++clipboard_reads_;
        if (unseen_write_ && reads_until_shown_ && (*reads_until_shown_)-- <= 1) {
            clipboard_ = std::exchange(unseen_write_, std::nullopt);
        }
        // Checked after promotion, so failing reads still use up the write lag.
        if (fail_reads_) {
            return std::nullopt;
        }
        return clipboard_;
    }

    std::optional<QString> write_clipboard_text(const QString& text) override {
        std::lock_guard lock(mutex_);
        // A refused write is not recorded in clipboard_writes_ and does not wake waiters.
        if (write_error_) {
            return write_error_;
        }
        // Only a lag of exactly 0 writes through; any other lag, including none, parks the text,
        // replacing an earlier parked write and restarting its count.
        if (write_lag_ != std::optional<int>(0)) {
            unseen_write_ = text;
            reads_until_shown_ = write_lag_;
        } else {
            clipboard_ = text;
        }
        // Recorded even while parked, so wait_for_clipboard_writes counts accepted writes rather
        // than visible ones.
        clipboard_writes_.push_back(text);
        changed_.notify_all();
        return std::nullopt;
    }

    void emit_all(const QString& event, const QJsonValue& payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({QString(), event, payload});
        changed_.notify_all();
    }

    void emit_to(const QString& label, const QString& event, const QJsonValue& payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({label, event, payload});
        changed_.notify_all();
    }

    void show_panel(const QString& selection, const QString& source) override {
        std::lock_guard lock(mutex_);
        panel_opens_.push_back({selection, source});
        panel_visible_ = true;
        changed_.notify_all();
    }

    // Does not notify: no waiter watches hide calls.
    void hide_panel() override {
        std::lock_guard lock(mutex_);
        ++hide_panel_calls_;
        panel_visible_ = false;
    }

    void show_settings() override {
        std::lock_guard lock(mutex_);
        ++show_settings_calls_;
    }

    std::optional<bool> panel_visible() override {
        std::lock_guard lock(mutex_);
        return panel_visible_;
    }

    void show_send_countdown(std::optional<int> seconds_left) override {
        std::lock_guard lock(mutex_);
        countdown_shown_.push_back(seconds_left);
    }

    void exit(int status) override {
        std::lock_guard lock(mutex_);
        exit_statuses_.push_back(status);
    }

    // --- test controls ---

    // Nothing models a clipboard that holds no text (an image, or empty).
    void set_clipboard(std::optional<QString> text) {
        std::lock_guard lock(mutex_);
        clipboard_ = std::move(text);
    }
    // Reading through this control neither counts as a read nor advances a lagged write.
    std::optional<QString> clipboard() const { return locked(clipboard_); }
    void set_fail_reads(bool fail) {
        std::lock_guard lock(mutex_);
        fail_reads_ = fail;
    }
    // Writes that report success but show on the clipboard only from this many reads on
    // (X11 taking ownership); nothing: never (another client keeps the selection).
    void set_write_lag(std::optional<int> reads) {
        std::lock_guard lock(mutex_);
        write_lag_ = reads;
    }
    // Nothing makes writes succeed again.
    void set_write_error(std::optional<QString> error) {
        std::lock_guard lock(mutex_);
        write_error_ = std::move(error);
    }
    void set_panel_visible(std::optional<bool> visible) {
        std::lock_guard lock(mutex_);
        panel_visible_ = visible;
    }

    std::vector<QString> clipboard_writes() const { return locked(clipboard_writes_); }
    int clipboard_reads() const { return locked(clipboard_reads_); }
    std::vector<Event> events() const { return locked(events_); }
    std::vector<PanelOpen> panel_opens() const { return locked(panel_opens_); }
    int hide_panel_calls() const { return locked(hide_panel_calls_); }
    int show_settings_calls() const { return locked(show_settings_calls_); }
    std::vector<int> exit_statuses() const { return locked(exit_statuses_); }
    std::vector<std::optional<int>> countdown_shown() const { return locked(countdown_shown_); }

    // Each is true once the count is reached, false when the timeout passes first.
    bool wait_for_clipboard_writes(std::size_t count, std::chrono::milliseconds timeout = kWait) const {
        return wait_until(timeout, [&] { return clipboard_writes_.size() >= count; });
    }
    bool wait_for_events(std::size_t count, std::chrono::milliseconds timeout = kWait) const {
        return wait_until(timeout, [&] { return events_.size() >= count; });
    }
    bool wait_for_panel_opens(std::size_t count, std::chrono::milliseconds timeout = kWait) const {
        return wait_until(timeout, [&] { return panel_opens_.size() >= count; });
    }

private:
    static constexpr std::chrono::milliseconds kWait{5000};

    template <class Predicate>
    bool wait_until(std::chrono::milliseconds timeout, Predicate reached) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, reached);
    }

    // Copies the member while holding the mutex, so callers never see it mid-change.
    template <class T>
    T locked(const T& member) const {
        std::lock_guard lock(mutex_);
        return member;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<QString> clipboard_;
    bool fail_reads_ = false;
    std::optional<QString> write_error_;
    // 0 by default: writes show at once.
    std::optional<int> write_lag_ = 0;
    std::optional<QString> unseen_write_;
    std::optional<int> reads_until_shown_;
    // Starts hidden; show_panel and hide_panel flip it, and set_panel_visible can also make it
    // unknown.
    std::optional<bool> panel_visible_ = false;
    std::vector<QString> clipboard_writes_;
    int clipboard_reads_ = 0;
    std::vector<Event> events_;
    std::vector<PanelOpen> panel_opens_;
    int hide_panel_calls_ = 0;
    int show_settings_calls_ = 0;
    std::vector<int> exit_statuses_;
    std::vector<std::optional<int>> countdown_shown_;
};

}  // namespace pb::testing
