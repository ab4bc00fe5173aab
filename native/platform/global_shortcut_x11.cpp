/*
 * Grabs one key combination on the X11 root window so that its presses reach this app wherever the
 * focus is, and reports them through a Qt native event filter. register_global_shortcut gives each
 * combination a fresh id and builds an X11GlobalShortcut. Its constructor checks the session, maps
 * the Qt key and modifiers to an X keycode and mask, grabs all four lock variants, and only then
 * installs the filter. The filter matches incoming key events against that keycode and mask and
 * calls the handler. Destroying the object removes the filter and releases every grab.
 */
#include "platform/global_shortcut.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QKeySequence>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

namespace pb {
namespace {

// NumLock (Mod2) and CapsLock change the modifier state of a key press, so each is
// grabbed as its own variant; otherwise the shortcut dies whenever one of them is on.
constexpr std::array<uint16_t, 4> kLockVariants = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                                   XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// Only these four bits are compared when a key event arrives, so the NumLock and CapsLock bits in
// the event state are ignored, which matches the lock variants that were grabbed.
constexpr uint16_t kRelevantModifiers =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Alt maps to Mod1 and Meta to Mod4; any other Qt modifier, such as the keypad flag, adds nothing
// to the mask.
uint16_t x11_modifiers(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    return mask;
}

[[noreturn]] void fail(const std::string& reason) {
    throw std::runtime_error("cannot register the global shortcut: " + reason);
}

// Example: Qt::Key_A is 0x41, which is also XK_A. Qt::Key_unknown and every special key other than
// Esc lie above 0xff and are refused.
KeySym x11_keysym(Qt::Key key) {
    if (key == Qt::Key_Escape) {
        return XK_Escape;
    }
    const int code = static_cast<int>(key);
    if (code <= 0 || code > 0xff) {
        fail("only Latin-1 keys and Esc are supported");
    }
    // Qt key codes of the Latin-1 range are the X keysyms themselves.
    return static_cast<KeySym>(code);
}

class X11GlobalShortcut final : public GlobalShortcut, public QAbstractNativeEventFilter {
public:
    X11GlobalShortcut(Shortcut shortcut, ShortcutHandler handler) : shortcut_(shortcut), handler_(std::move(handler)) {
        const QString platform = QGuiApplication::platformName();
        // Wayland is tested first so that such a session gets its own reason instead of the
        // generic no-display one.
        if (platform == QLatin1String("wayland")) {
            fail("this is a Wayland session, which lets no program grab keys for the whole desktop; "
                 "start parleybird under X11 (QT_QPA_PLATFORM=xcb)");
        }
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (platform != QLatin1String("xcb") || !x11 || !x11->display() || !x11->connection()) {
            fail("no X11 display (the Qt platform is \"" + platform.toStdString() + "\")");
        }
        display_ = x11->display();
        connection_ = x11->connection();
        root_ = DefaultRootWindow(display_);
        // XKeysymToKeycode returns 0 when no key on the current keymap produces the keysym.
        keycode_ = static_cast<xcb_keycode_t>(XKeysymToKeycode(display_, x11_keysym(shortcut.key)));
        if (keycode_ == 0) {
            fail("the keyboard map has no key for the shortcut");
        }
        modifiers_ = x11_modifiers(shortcut.modifiers);
        // The grab comes before the filter is installed, so a failed grab throws before the
        // application holds a pointer to this object.
        grab();
        qGuiApp->installNativeEventFilter(this);
    }

    ~X11GlobalShortcut() override {
        // qGuiApp is null once no QGuiApplication exists, and then the filter removal is skipped.
        if (qGuiApp) {
            qGuiApp->removeNativeEventFilter(this);
        }
        for (const uint16_t variant : kLockVariants) {
            xcb_ungrab_key(connection_, keycode_, root_, modifiers_ | variant);
        }
        // Flushing sends the queued ungrab requests to the server now, rather than with some later
        // request.
        xcb_flush(connection_);
    }

    const Shortcut& shortcut() const override { return shortcut_; }

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) override {
        if (event_type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks events delivered by SendEvent; clearing it lets those
        // events match as well.
        const uint8_t type = event->response_type & ~0x80;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
            return false;
        }
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // Returning false passes every other key event on to Qt untouched; returning true below
        // consumes the matched one.
        if (key->detail != keycode_ || (key->state & kRelevantModifiers) != modifiers_) {
            return false;
        }
        handler_(shortcut_, type == XCB_KEY_PRESS ? ShortcutState::pressed : ShortcutState::released);
        return true;
    }

private:
    void grab() {
        for (const uint16_t variant : kLockVariants) {
            // The checked form together with xcb_request_check waits for the server's answer to
            // each grab, so a refusal is seen at once and tied to its variant.
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 1, root_, modifiers_ | variant, keycode_,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                const int code = error->error_code;
                free(error);
                // Releases only the variants grabbed before the failing one; for example, when the
                // CapsLock variant fails, the plain and NumLock grabs are released.
                for (const uint16_t done : kLockVariants) {
                    if (done == variant) break;
                    xcb_ungrab_key(connection_, keycode_, root_, modifiers_ | done);
                }
                xcb_flush(connection_);
                // XCB_ACCESS means another client already holds a grab on that key with those
                // modifiers.
                if (code == XCB_ACCESS) {
                    fail(QKeySequence(shortcut_.modifiers | shortcut_.key).toString(QKeySequence::PortableText).toStdString() +
                         " is already taken by another program on this display");
                }
                fail("the X server refused the key grab (error " + std::to_string(code) + ")");
            }
        }
    }

    Shortcut shortcut_;
    ShortcutHandler handler_;
    Display* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_keycode_t keycode_ = 0;
    uint16_t modifiers_ = 0;
};

// Ids start at 1, and each registration takes the next one.
std::atomic<quint32> next_id{1};

}  // namespace

std::unique_ptr<GlobalShortcut> register_global_shortcut(Qt::KeyboardModifiers modifiers, Qt::Key key,
                                                         ShortcutHandler handler) {
    return std::make_unique<X11GlobalShortcut>(Shortcut{modifiers, key, next_id++}, std::move(handler));
}

}  // namespace pb
