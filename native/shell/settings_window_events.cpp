/*
 * Switches the activation policy as the settings window closes, gains focus or is destroyed.
 * attach turns off delete-on-close and installs a filter owned by the window. It also ties
 * destruction to the accessory policy.
 */
#include "shell/settings_window_events.h"

#include <QEvent>
#include <QWidget>

namespace pb {

SettingsWindowEvents::SettingsWindowEvents(QObject* parent, SetPolicy set_policy)
    : QObject(parent), set_policy_(std::move(set_policy)) {}

void SettingsWindowEvents::attach(QWidget& settings_window, SetPolicy set_policy) {
    // Without this, closing would delete the window and show_settings could not bring it back.
    settings_window.setAttribute(Qt::WA_DeleteOnClose, false);
    settings_window.installEventFilter(new SettingsWindowEvents(&settings_window, set_policy));
    QObject::connect(&settings_window, &QObject::destroyed, [set_policy] { set_policy(ActivationPolicy::accessory); });
}

bool SettingsWindowEvents::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        set_policy_(ActivationPolicy::accessory);
        return false;
    case QEvent::WindowActivate:
        set_policy_(ActivationPolicy::regular);
        return false;
    // Every event, these two included, still passes on to the window.
    default:
        return false;
    }
}

}  // namespace pb
