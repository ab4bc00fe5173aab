#pragma once

#include <QByteArray>

namespace pb::fake {

// Puts text on the X11 clipboard the way an application's own copy does: a process of
// ours owns the CLIPBOARD selection and answers requests for it until another client
// takes it over. The selection is taken before this returns; a forked child then answers
// for it and outlives the calling osascript run. When no display can be reached or the
// selection cannot be taken, the clipboard keeps what it held.
void own_clipboard_in_background(const QByteArray& utf8);

}  // namespace pb::fake
