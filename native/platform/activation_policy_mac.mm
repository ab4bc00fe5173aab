#include "platform/activation_policy.h"

#include <QWindow>

#import <AppKit/AppKit.h>

namespace pb {

void set_activation_policy(ActivationPolicy policy) {
    const NSApplicationActivationPolicy value = policy == ActivationPolicy::regular
                                                    ? NSApplicationActivationPolicyRegular
                                                    : NSApplicationActivationPolicyAccessory;
    [NSApp setActivationPolicy:value];
}

void activate_application() {
    // Deprecated from macOS 14 in favour of -activate, which may decline to take the
    // keyboard from the frontmost app; a shortcut press is exactly that request.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    [NSApp activateIgnoringOtherApps:YES];
#pragma clang diagnostic pop
}

void make_key_window(QWindow& window) {
    // A Qt window's id on macOS is its NSView.
    NSView* view = (__bridge NSView*)reinterpret_cast<void*>(window.winId());
    [view.window makeKeyAndOrderFront:nil];
}

}  // namespace pb
