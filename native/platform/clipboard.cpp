#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

namespace pb {
namespace {

constexpr int kSelectionServerTimeoutMs = 2000;

// On X11 the clipboard's owner must answer every paste request itself. Commands block
// the GUI thread while a script pastes, so a selection owned by this process would go
// unanswered exactly when it is needed (the target pastes nothing, or the text restored
// 220 ms later). xclip takes ownership and serves the text from its own process, the way
// macOS's pasteboard server does. False when that is not possible here (not X11, no
// xclip, xclip failed): the caller then sets the text itself.
bool write_through_selection_server(const QString& text) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    QProcess xclip;
    // xclip forks to keep serving; with no pipes of ours on its output nothing waits for
    // that background half to go away.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!xclip.waitForStarted(kSelectionServerTimeoutMs)) {
        return false;
    }
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    return xclip.waitForFinished(kSelectionServerTimeoutMs) && xclip.exitStatus() == QProcess::NormalExit &&
           xclip.exitCode() == 0;
}

}  // namespace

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
    if (!write_through_selection_server(text)) {
        clipboard->setText(text);
    }
    // setText reports nothing; reading back is the only way to learn that the system
    // clipboard refused the text (on X11 another client can keep ownership).
    if (clipboard->text() != text) {
        return QStringLiteral("the system clipboard did not accept the text");
    }
    return std::nullopt;
}

}  // namespace pb
