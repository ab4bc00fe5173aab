#pragma once

#include <QObject>

class QWidget;

namespace pb {

// The settings window's event handler: a close request hides the window instead of
// destroying it (so show_settings can bring it back) and leaves the Dock; gaining focus
// returns to it. Destruction also leaves the Dock.
class SettingsWindowEvents final : public QObject {
public:
    static void attach(QWidget& settings_window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace pb
