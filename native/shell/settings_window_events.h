#pragma once

#include "platform/activation_policy.h"

#include <QObject>

#include <functional>

class QWidget;

namespace pb {

// The settings window's event handler: a close request leaves the Dock and lets the
// close go ahead, which only hides the window (it is not deleted on close), so
// show_settings can bring it back and a quit that closes every window is never held up.
// Gaining focus returns to the Dock; destruction leaves it.
class SettingsWindowEvents final : public QObject {
public:
    using SetPolicy = std::function<void(ActivationPolicy)>;

    static void attach(QWidget& settings_window, SetPolicy set_policy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsWindowEvents(QObject* parent, SetPolicy set_policy);

    SetPolicy set_policy_;
};

}  // namespace pb
