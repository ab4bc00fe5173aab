#pragma once

#include "platform/facility_registry.h"
#include "platform/web_channel_bridge.h"
#include "shell/window_presenter.h"

#include <QJsonValue>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QWebEngineProfile;
class QWebEngineView;
class QWindow;

namespace pb {

// One row of the window table.
struct WindowSpec {
    const char* label;
    const char* route;
    QSize size;
    std::optional<QSize> minimum_size;
    bool resizable;
    bool decorations;
    bool transparent;
    bool always_on_top;
    bool skip_taskbar;
    bool focus_on_create;
    bool maximised;
};

const std::vector<WindowSpec>& window_table();

// The program's windows, each a web view with its own `pb` bridge, all on one shared
// web profile. Every method here runs on the main thread; AppHandle forwards to it.
class ShellWindows final : public QObject, public WindowSystem {
    Q_OBJECT

public:
    ShellWindows();
    ~ShellWindows() override;

    // Creates every window of the table, hidden, and starts loading its page.
    void create(const std::vector<WindowSpec>& table, const BridgeRoutes& routes);
    // Closes the pages and frees the web profile before the process ends.
    void destroy();

    QWebEngineView* find(const QString& label) const;
    QWindow* find_window(const QString& label) const;

    void emit_all(const QString& event, const QJsonValue& payload);
    void emit_to(const QString& label, const QString& event, const QJsonValue& payload);

    void show_panel(const QString& selection, const QString& source);
    void hide_panel();
    void show_settings();
    std::optional<bool> panel_visible() const;

    // The start-up step's part (present_at_start), then the settings window's event
    // handler attached.
    void present_at_start();

    bool has_window(const QString& label) const override;
    void set_policy(ActivationPolicy policy) override;
    void activate_app() override;
    void show(const QString& label) override;
    void make_key(const QString& label) override;
    void centre(const QString& label) override;
    void unminimise(const QString& label) override;
    void maximise(const QString& label) override;
    void hide(const QString& label) override;
    void send_event(const QString& label, const QString& event, const QJsonValue& payload) override;

private:
    struct Window {
        QString label;
        QWebEngineView* view;
        WebChannelBridge* bridge;
    };

    QWebEngineProfile* profile_ = nullptr;
    std::vector<Window> windows_;
};

}  // namespace pb
