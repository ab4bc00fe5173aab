#pragma once

#include <QString>

#include <optional>

namespace pb {

// The system clipboard's plain text. Main thread only: QClipboard belongs to the GUI
// thread; other threads go through AppHandle, which forwards here.

// The clipboard's text, or nothing when it holds no text or cannot be read.
std::optional<QString> read_clipboard_text();
// Nothing on success, a short error text when the clipboard did not take the text.
std::optional<QString> write_clipboard_text(const QString& text);

}  // namespace pb
