#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace pb {

// What the core needs from the desktop shell. The real implementation lives in
// native/shell and forwards window and clipboard work to the GUI thread, so every
// method may be called from any thread (the command worker and the watcher threads).
// Tests use an in-memory fake.
class AppHandle {
public:
    virtual ~AppHandle() = default;

    // The clipboard's text, or nothing when it holds no text or cannot be read.
    virtual std::optional<QString> read_clipboard_text() = 0;
    // Nothing once the text is handed over, the clipboard's own error text otherwise. A
    // refusal by the system shows only when reading back (write_clipboard_confirmed).
    virtual std::optional<QString> write_clipboard_text(const QString& text) = 0;

    // Event sends never report failure: background work ignores it anyway.
    virtual void emit_all(const QString& event, const QJsonValue& payload) = 0;
    virtual void emit_to(const QString& label, const QString& event, const QJsonValue& payload) = 0;

    virtual void show_panel(const QString& selection, const QString& source) = 0;
    virtual void hide_panel() = 0;
    virtual void show_settings() = 0;
    // Nothing when there is no panel window or the question failed.
    virtual std::optional<bool> panel_visible() = 0;

    // The countdown before an automatic Return: whole seconds left, or nothing once it is
    // over. The shell shows it (pages, tray) and holds Esc as a global key while it runs.
    virtual void show_send_countdown(std::optional<int> seconds_left) = 0;

    virtual void exit(int status) = 0;
};

}  // namespace pb
