#pragma once

#include <Qt>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace pb {

// One system-wide key combination. Qt::ControlModifier is the Command key on macOS and
// Ctrl elsewhere, so one value names the same shortcut on both.
struct Shortcut {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key = Qt::Key_unknown;
    quint32 id = 0;  // the facility's number for the combination

    bool operator==(const Shortcut&) const = default;
};

enum class ShortcutState { pressed, released };

// Called on the main thread for every press and release of a registered shortcut.
using ShortcutHandler = std::function<void(const Shortcut& shortcut, ShortcutState state)>;

// Keeps the shortcut grabbed while it lives.
class GlobalShortcut {
public:
    virtual ~GlobalShortcut() = default;
    virtual const Shortcut& shortcut() const = 0;
};

// Grabs the combination for the whole desktop. Throws std::runtime_error with the reason
// (no X11 display, a Wayland session, the combination already taken by another program)
// when it cannot. Main thread, after the QGuiApplication exists.
std::unique_ptr<GlobalShortcut> register_global_shortcut(Qt::KeyboardModifiers modifiers, Qt::Key key,
                                                         ShortcutHandler handler);

}  // namespace pb
