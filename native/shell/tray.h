#pragma once

#include "common/app_handle.h"
#include "live/live_state.h"

#include <QIcon>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace pb {

// The menu-bar icon with its four-item menu; lives for the whole run.
class Tray {
public:
    Tray(std::shared_ptr<AppHandle> app, std::shared_ptr<LiveState> live, const QIcon& icon);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// The menu handler, by item id: "open_panel", "toggle_live", "settings", "quit".
// Unknown ids do nothing; so does "toggle_live" without a live state.
void handle_tray_menu(const QString& item_id, AppHandle& app, LiveState* live);
// A left click on the icon toggles the panel.
void handle_tray_click(AppHandle& app);

}  // namespace pb
