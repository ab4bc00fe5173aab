#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pb {

std::optional<QString> read_clipboard_text() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

// The GUI thread keeps serving the X11 selection after this returns, because no command
// body runs on it; whether the system took the text is for the caller to read back.
std::optional<QString> write_clipboard_text(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return QStringLiteral("no clipboard available");
    }
    clipboard->setText(text);
    return std::nullopt;
}

}  // namespace pb
