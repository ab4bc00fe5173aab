#include "platform/activation_policy.h"

#import <AppKit/AppKit.h>

namespace pb {

void set_activation_policy(ActivationPolicy policy) {
    const NSApplicationActivationPolicy value = policy == ActivationPolicy::regular
                                                    ? NSApplicationActivationPolicyRegular
                                                    : NSApplicationActivationPolicyAccessory;
    [NSApp setActivationPolicy:value];
}

}  // namespace pb
