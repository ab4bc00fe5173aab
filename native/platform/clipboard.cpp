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

std::optional<QString> write_clipboard_text(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return QStringLiteral("no clipboard available");
    }
    clipboard->setText(text);
    // setText reports nothing; reading back is the only way to learn that the system
    // clipboard refused the text (on X11 another client can keep ownership).
    if (clipboard->text() != text) {
        return QStringLiteral("the system clipboard did not accept the text");
    }
    return std::nullopt;
}

}  // namespace pb
