#include "shell/window_presenter.h"

#include <QJsonObject>

namespace pb {
namespace {

const QString kPanel = QStringLiteral("panel");
const QString kSettings = QStringLiteral("settings");

// Activation comes after show (a hidden window cannot be key) and before make_key: a
// window made key while its app is inactive only becomes key once the app is activated.
void bring_forward(WindowSystem& windows, const QString& label) {
    windows.show(label);
    windows.activate_app();
    windows.make_key(label);
}

}  // namespace

void present_panel(WindowSystem& windows, const QString& selection, const QString& source) {
    if (!windows.has_window(kPanel)) return;
    bring_forward(windows, kPanel);
    windows.centre(kPanel);
    // QJsonObject keeps its keys sorted, which is also the required order here.
    windows.send_event(kPanel, QStringLiteral("panel://open"), QJsonObject{{"selection", selection}, {"source", source}});
}

void present_settings(WindowSystem& windows) {
    windows.set_policy(ActivationPolicy::regular);
    if (!windows.has_window(kSettings)) return;
    bring_forward(windows, kSettings);
    windows.unminimise(kSettings);
    windows.maximise(kSettings);
}

void present_at_start(WindowSystem& windows) {
    if (windows.has_window(kPanel)) windows.hide(kPanel);
    if (!windows.has_window(kSettings)) return;
    bring_forward(windows, kSettings);
    windows.maximise(kSettings);
}

}  // namespace pb
