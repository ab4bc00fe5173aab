#pragma once

#include "common/app_handle.h"
#include "shell/shell_windows.h"

#include <QPointer>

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
    void exit(int status) override;

private:
    template <class Work>
    void post(Work work);
    template <class Work>
    auto ask(Work work) -> decltype(work());

    QPointer<ShellWindows> windows_;
};

}  // namespace pb
