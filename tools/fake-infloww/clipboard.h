#pragma once

#include "state_folder.h"

#include <QString>

#include <memory>
#include <optional>

namespace pb::fake {

// Where copy puts text and paste takes it from: a file in the state folder for headless
// tests, or the X11 clipboard when the real app runs under Xvfb (read through xclip,
// written by owning the selection ourselves, as Infloww does on its own copy).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Nothing when the clipboard holds no text.
    virtual std::optional<QString> read() = 0;
    virtual void write(const QString& text) = 0;
};

// FAKE_INFLOWW_CLIPBOARD=x11 picks the X11 clipboard; anything else the file.
std::unique_ptr<Clipboard> make_clipboard(StateFolder& state);

}  // namespace pb::fake
