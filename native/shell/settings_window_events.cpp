#include "shell/settings_window_events.h"

#include "platform/activation_policy.h"

#include <QEvent>
#include <QWidget>

namespace pb {

void SettingsWindowEvents::attach(QWidget& settings_window) {
    settings_window.installEventFilter(new SettingsWindowEvents(&settings_window));
    QObject::connect(&settings_window, &QObject::destroyed,
                     [] { set_activation_policy(ActivationPolicy::accessory); });
}

bool SettingsWindowEvents::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        set_activation_policy(ActivationPolicy::accessory);
        event->ignore();
        static_cast<QWidget*>(watched)->hide();
        return true;
    case QEvent::WindowActivate:
        set_activation_policy(ActivationPolicy::regular);
        return false;
    default:
        return false;
    }
}

}  // namespace pb
