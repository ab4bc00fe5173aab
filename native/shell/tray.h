#pragma once

#include "bridge/send_countdown.h"
#include "common/app_handle.h"
#include "live/live_state.h"

#include <QIcon>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace pb {

// The menu-bar icon with its four-item menu, and a fifth, "Cancel send", shown only while
// a send counts down; lives for the whole run.
class Tray {
public:
    Tray(std::shared_ptr<AppHandle> app, std::shared_ptr<LiveState> live, std::shared_ptr<SendCountdown> countdown,
         const QIcon& icon);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Seconds left of a send countdown, nothing once it is over. Main thread.
    void show_send_countdown(std::optional<int> seconds_left, bool panel_visible);

private:
    std::unique_ptr<QMenu> menu_;
    QAction* cancel_send_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// The menu handler, by item id: "open_panel", "toggle_live", "settings", "quit",
// "cancel_send". Unknown ids do nothing; so do "toggle_live" without a live state and
// "cancel_send" without a countdown.
void handle_tray_menu(const QString& item_id, AppHandle& app, LiveState* live, SendCountdown* countdown = nullptr);
// The icon's tooltip: the countdown while a send waits and the panel, which shows it
// too, is hidden; else the product name.
QString tray_tooltip(std::optional<int> seconds_left, bool panel_visible);
// A left click on the icon toggles the panel.
void handle_tray_click(AppHandle& app);

}  // namespace pb
