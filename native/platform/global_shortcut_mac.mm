#include "platform/global_shortcut.h"

#include <Carbon/Carbon.h>

#include <stdexcept>
#include <string>

namespace pb {
namespace {

constexpr OSType kSignature = 'prlb';

UInt32 carbon_modifiers(Qt::KeyboardModifiers modifiers) {
    // Qt maps the Command key to ControlModifier on macOS.
    UInt32 mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= cmdKey;
    if (modifiers & Qt::ShiftModifier) mask |= shiftKey;
    if (modifiers & Qt::AltModifier) mask |= optionKey;
    if (modifiers & Qt::MetaModifier) mask |= controlKey;
    return mask;
}

UInt32 carbon_key(Qt::Key key) {
    if (key == Qt::Key_Space) return kVK_Space;
    if (key == Qt::Key_Escape) return kVK_Escape;
    throw std::runtime_error("cannot register the global shortcut: unsupported key");
}

class MacGlobalShortcut final : public GlobalShortcut {
public:
    MacGlobalShortcut(Shortcut shortcut, ShortcutHandler handler) : shortcut_(shortcut), handler_(std::move(handler)) {
        const EventTypeSpec kinds[] = {{kEventClassKeyboard, kEventHotKeyPressed},
                                       {kEventClassKeyboard, kEventHotKeyReleased}};
        OSStatus status = InstallApplicationEventHandler(&MacGlobalShortcut::on_event, 2, kinds, this, &handler_ref_);
        if (status != noErr) {
            throw std::runtime_error("cannot register the global shortcut: event handler error " +
                                     std::to_string(status));
        }
        const EventHotKeyID hotkey_id{kSignature, shortcut.id};
        status = RegisterEventHotKey(carbon_key(shortcut.key), carbon_modifiers(shortcut.modifiers), hotkey_id,
                                     GetApplicationEventTarget(), 0, &hotkey_ref_);
        if (status != noErr) {
            RemoveEventHandler(handler_ref_);
            throw std::runtime_error(status == eventHotKeyExistsErr
                                         ? "cannot register the global shortcut: Command+Shift+Space is already taken"
                                         : "cannot register the global shortcut: error " + std::to_string(status));
        }
    }

    ~MacGlobalShortcut() override {
        UnregisterEventHotKey(hotkey_ref_);
        RemoveEventHandler(handler_ref_);
    }

    const Shortcut& shortcut() const override { return shortcut_; }

private:
    static OSStatus on_event(EventHandlerCallRef, EventRef event, void* data) {
        auto* self = static_cast<MacGlobalShortcut*>(data);
        EventHotKeyID hotkey_id{};
        GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof(hotkey_id), nullptr,
                          &hotkey_id);
        if (hotkey_id.signature != kSignature || hotkey_id.id != self->shortcut_.id) {
            return eventNotHandledErr;
        }
        const bool pressed = GetEventKind(event) == kEventHotKeyPressed;
        self->handler_(self->shortcut_, pressed ? ShortcutState::pressed : ShortcutState::released);
        return noErr;
    }

    Shortcut shortcut_;
    ShortcutHandler handler_;
    EventHandlerRef handler_ref_ = nullptr;
    EventHotKeyRef hotkey_ref_ = nullptr;
};

UInt32 next_id = 1;

}  // namespace

std::unique_ptr<GlobalShortcut> register_global_shortcut(Qt::KeyboardModifiers modifiers, Qt::Key key,
                                                         ShortcutHandler handler) {
    return std::make_unique<MacGlobalShortcut>(Shortcut{modifiers, key, next_id++}, std::move(handler));
}

}  // namespace pb
