/*
 * Implements AppHandle by moving each call onto the thread that owns ShellWindows. post either
 * runs the work at once on that thread or queues it there. ask does the same but blocks the caller
 * until the result comes back. The queued lambdas copy the QPointer, so work that runs after the
 * windows are gone finds it null and does nothing.
 */
#include "shell/qt_app_handle.h"

#include "platform/clipboard.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QThread>

namespace pb {

template <class Work>
void QtAppHandle::post(Work work) {
    if (QThread::currentThread() == windows_->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(windows_.data(), std::move(work), Qt::QueuedConnection);
    }
}

template <class Work>
auto QtAppHandle::ask(Work work) -> decltype(work()) {
    if (QThread::currentThread() == windows_->thread()) {
        return work();
    }
    // Value-initialised, so a call that never runs answers an empty value.
    decltype(work()) answer{};
    // The caller waits until the GUI thread has run the lambda, which keeps the reference to
    // answer valid. The GUI thread must not itself be waiting on this caller.
    QMetaObject::invokeMethod(windows_.data(), [&] { answer = work(); }, Qt::BlockingQueuedConnection);
    return answer;
}

std::optional<QString> QtAppHandle::read_clipboard_text() {
    return ask([] { return pb::read_clipboard_text(); });
}

std::optional<QString> QtAppHandle::write_clipboard_text(const QString& text) {
    return ask([text] { return pb::write_clipboard_text(text); });
}

void QtAppHandle::emit_all(const QString& event, const QJsonValue& payload) {
    post([windows = windows_, event, payload] {
        if (windows) windows->emit_all(event, payload);
    });
}

void QtAppHandle::emit_to(const QString& label, const QString& event, const QJsonValue& payload) {
    post([windows = windows_, label, event, payload] {
        if (windows) windows->emit_to(label, event, payload);
    });
}

void QtAppHandle::show_panel(const QString& selection, const QString& source) {
    post([windows = windows_, selection, source] {
        if (windows) windows->show_panel(selection, source);
    });
}

void QtAppHandle::hide_panel() {
    post([windows = windows_] {
        if (windows) windows->hide_panel();
    });
}

void QtAppHandle::show_settings() {
    post([windows = windows_] {
        if (windows) windows->show_settings();
    });
}

std::optional<bool> QtAppHandle::panel_visible() {
    return ask([windows = windows_]() -> std::optional<bool> {
        // Answers nullopt once the windows have been destroyed.
        return windows ? windows->panel_visible() : std::nullopt;
    });
}

void QtAppHandle::show_send_countdown(std::optional<int> seconds_left) {
    post([this, windows = windows_, seconds_left] {
        // A finished countdown reaches the pages as secondsLeft: null rather than a number.
        const QJsonValue left = seconds_left ? QJsonValue(*seconds_left) : QJsonValue(QJsonValue::Null);
        if (windows) windows->emit_all(QStringLiteral("send://countdown"), QJsonObject{{QStringLiteral("secondsLeft"), left}});
        // Runs on the main thread, where the tray and the Esc grab live.
        if (countdown_view_) countdown_view_(seconds_left);
    });
}

void QtAppHandle::exit(int status) {
    // On the main thread this ends the event loop at once; from other threads it is queued there
    // first.
    post([status] { QCoreApplication::exit(status); });
}

}  // namespace pb
