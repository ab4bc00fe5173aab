/*
 * Builds the tray icon and its menu, and routes their actions through free functions that act on
 * an AppHandle, so the behaviour can be tested without a tray. Each menu action captures its item
 * id and shared pointers to the app, live state and countdown. The connection keeps those objects
 * alive as long as it exists. The cancel item starts hidden, and show_send_countdown toggles it
 * together with the tooltip.
 */
#include "shell/tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <cstdio>

namespace pb {
namespace {

// Pairs the stable id passed to handle_tray_menu with the text shown in the menu.
struct MenuItem {
    const char* id;
    const char* text;
};

// Display order; no separators, no accelerators.
constexpr MenuItem kMenuItems[] = {
    {"open_panel", "Open Panel"},
    {"toggle_live", "Toggle Live Mode"},
    {"settings", "Settings..."},
    {"quit", "Quit parleybird"},
    {"cancel_send", "Cancel send"},
};

}  // namespace

void handle_tray_menu(const QString& item_id, AppHandle& app, LiveState* live, SendCountdown* countdown) {
    // The countdown check sits inside the condition. A "cancel_send" without a countdown therefore
    // falls through the other branches, matches none of them and does nothing.
    if (item_id == QLatin1String("cancel_send") && countdown) {
        countdown->cancel();
    } else if (item_id == QLatin1String("quit")) {
        app.exit(0);
    } else if (item_id == QLatin1String("settings")) {
        app.show_settings();
    } else if (item_id == QLatin1String("open_panel")) {
        app.show_panel(QString(), QStringLiteral("tray"));
    } else if (item_id == QLatin1String("toggle_live") && live) {
        // A load then a store, not an exchange: a racing set_live_mode simply wins or loses.
        const bool enabled = !live->live_enabled.load();
        live->live_enabled.store(enabled);
        app.emit_all(QStringLiteral("live://state-changed"), enabled);
    }
}

void handle_tray_click(AppHandle& app) {
    // An unknown visibility counts as hidden, so the click then shows the panel.
    if (app.panel_visible().value_or(false)) {
        app.hide_panel();
    } else {
        app.show_panel(QString(), QStringLiteral("tray-click"));
    }
}

QString tray_tooltip(std::optional<int> seconds_left, bool panel_visible) {
    if (seconds_left && !panel_visible) {
        // The seconds fill %1: for example, 2 gives "sending in 2… esc to cancel".
        return QStringLiteral("sending in %1\u2026 esc to cancel").arg(*seconds_left);
    }
    return QStringLiteral("parleybird");
}

Tray::Tray(std::shared_ptr<AppHandle> app, std::shared_ptr<LiveState> live, std::shared_ptr<SendCountdown> countdown,
           const QIcon& icon)
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
    for (const MenuItem& item : kMenuItems) {
        // Actions are added in table order, which fixes the order the menu displays them in.
        QAction* action = menu_->addAction(QString::fromLatin1(item.text));
        const QString id = QString::fromLatin1(item.id);
        QObject::connect(action, &QAction::triggered,
                         [app, live, countdown, id] { handle_tray_menu(id, *app, live.get(), countdown.get()); });
        if (id == QLatin1String("cancel_send")) {
            // The action is kept so show_send_countdown can toggle it later; QMenu::addAction
            // makes the menu its parent.
            cancel_send_ = action;
            action->setVisible(false);
        }
    }

    QIcon image = icon;
    image.setIsMask(true);  // a template image: macOS tints it for the menu bar
    icon_->setIcon(image);
    icon_->setToolTip(tray_tooltip(std::nullopt, false));
#ifdef Q_OS_MACOS
    // Qt opens an attached menu on any click on macOS; the left click must toggle the
    // panel instead, so the menu is popped up by hand on the context click only.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) menu_->popup(QCursor::pos());
    });
#else
    icon_->setContextMenu(menu_.get());
#endif
    // Connected on every platform. A Trigger, the primary click, toggles the panel; Context is
    // handled above on macOS and by the attached menu elsewhere.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [app](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) handle_tray_click(*app);
    });
    // The icon is still shown below even without a tray, so it can appear once a tray starts.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr,
                     "parleybird: no system tray on this desktop yet; the icon appears once one starts, "
                     "and Ctrl+Shift+Space opens the panel meanwhile\n");
    }
    icon_->show();
}

Tray::~Tray() = default;

void Tray::show_send_countdown(std::optional<int> seconds_left, bool panel_visible) {
    icon_->setToolTip(tray_tooltip(seconds_left, panel_visible));
    // The cancel item is visible exactly while a countdown value is present.
    cancel_send_->setVisible(seconds_left.has_value());
}

}  // namespace pb
