#include "shell/tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <cstdio>

namespace pb {
namespace {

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
};

}  // namespace

void handle_tray_menu(const QString& item_id, AppHandle& app, LiveState* live) {
    if (item_id == QLatin1String("quit")) {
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
    if (app.panel_visible().value_or(false)) {
        app.hide_panel();
    } else {
        app.show_panel(QString(), QStringLiteral("tray-click"));
    }
}

Tray::Tray(std::shared_ptr<AppHandle> app, std::shared_ptr<LiveState> live, const QIcon& icon)
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
    for (const MenuItem& item : kMenuItems) {
        QAction* action = menu_->addAction(QString::fromLatin1(item.text));
        const QString id = QString::fromLatin1(item.id);
        QObject::connect(action, &QAction::triggered, [app, live, id] { handle_tray_menu(id, *app, live.get()); });
    }

    QIcon image = icon;
    image.setIsMask(true);  // a template image: macOS tints it for the menu bar
    icon_->setIcon(image);
    icon_->setToolTip(QStringLiteral("parleybird"));
#ifdef Q_OS_MACOS
    // Qt opens an attached menu on any click on macOS; the left click must toggle the
    // panel instead, so the menu is popped up by hand on the context click only.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) menu_->popup(QCursor::pos());
    });
#else
    icon_->setContextMenu(menu_.get());
#endif
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [app](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) handle_tray_click(*app);
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr,
                     "parleybird: no system tray on this desktop yet; the icon appears once one starts, "
                     "and Ctrl+Shift+Space opens the panel meanwhile\n");
    }
    icon_->show();
}

Tray::~Tray() = default;

}  // namespace pb
