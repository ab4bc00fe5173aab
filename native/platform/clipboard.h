#pragma once

#include <QString>

#include <optional>

namespace pb {

// The system clipboard's plain text. Main thread only: QClipboard belongs to the GUI
// thread; other threads go through AppHandle, which forwards here.

// The clipboard's text, or nothing when it holds no text or cannot be read.
std::optional<QString> read_clipboard_text();
// Nothing once the text is handed to the system clipboard, an error text when there is
// none. Taking it is not confirmed here: see write_clipboard_confirmed.
std::optional<QString> write_clipboard_text(const QString& text);

}  // namespace pb
