#pragma once

#include "platform/activation_policy.h"

#include <QJsonValue>
#include <QString>

namespace pb {

// The window-system steps that showing a window is made of. On macOS an accessory app
// that only shows and focuses a window leaves it behind the frontmost app, with the keys
// still going there; the order of these steps is what brings it forward, so it is kept
// in one place and tested through a recording fake.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual bool has_window(const QString& label) const = 0;
    virtual void set_policy(ActivationPolicy policy) = 0;
    // Makes this process the active application (takes the keyboard from Infloww).
    virtual void activate_app() = 0;
    virtual void show(const QString& label) = 0;
    // Raises the window and makes it the key window, the one that receives typed keys.
    virtual void make_key(const QString& label) = 0;
    virtual void centre(const QString& label) = 0;
    virtual void unminimise(const QString& label) = 0;
    virtual void maximise(const QString& label) = 0;
    virtual void hide(const QString& label) = 0;
    virtual void send_event(const QString& label, const QString& event, const QJsonValue& payload) = 0;
};

void present_panel(WindowSystem& windows, const QString& selection, const QString& source);
void present_settings(WindowSystem& windows);
// The start-up step's part: the panel hidden, the settings window shown in front,
// maximised, without touching the policy.
void present_at_start(WindowSystem& windows);

}  // namespace pb
