#pragma once

#include "common/app_handle.h"
#include "shell/shell_windows.h"

#include <QPointer>

#include <functional>

namespace pb {

// AppHandle for the real app. Calls from the main thread run at once; calls from other
// threads are queued to it, and those that return something wait for the answer.
class QtAppHandle final : public AppHandle {
public:
    explicit QtAppHandle(ShellWindows& windows) : windows_(&windows) {}

    std::optional<QString> read_clipboard_text() override;
    std::optional<QString> write_clipboard_text(const QString& text) override;
    void emit_all(const QString& event, const QJsonValue& payload) override;
    void emit_to(const QString& label, const QString& event, const QJsonValue& payload) override;
    void show_panel(const QString& selection, const QString& source) override;
    void hide_panel() override;
    void show_settings() override;
    std::optional<bool> panel_visible() override;
    void show_send_countdown(std::optional<int> seconds_left) override;
    void exit(int status) override;

    // What besides the pages shows a send countdown (the tray, the Esc grab). Set once
    // before the event loop starts; runs on the main thread.
    void set_countdown_view(std::function<void(std::optional<int>)> view) { countdown_view_ = std::move(view); }

private:
    template <class Work>
    void post(Work work);
    template <class Work>
    auto ask(Work work) -> decltype(work());

    QPointer<ShellWindows> windows_;
    std::function<void(std::optional<int>)> countdown_view_;
};

}  // namespace pb
