#include "shell/shell_windows.h"

#include "platform/activation_policy.h"
#include "platform/free_memory.h"
#include "shell/frontend.h"
#include "shell/settings_window_events.h"

#include <QFile>
#include <QWindow>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <stdexcept>
#include <utility>

namespace pb {
namespace {

const QString kPanel = QStringLiteral("panel");
const QString kSettings = QStringLiteral("settings");

QWebEngineScript web_channel_script() {
    QFile source(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!source.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("qwebchannel.js is missing from the Qt WebChannel resources");
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(source.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// A view's first show creates its native window and the web view's drawing surface, which
// took longer than all the rest of showing the panel. Done once off screen as soon as the
// page has loaded, the first hotkey of a session finds a panel as ready as every later one.
void prepare_hidden(QWebEngineView& view) {
    if (view.isVisible()) return;  // already shown for real (the tray was quicker)
    view.setAttribute(Qt::WA_DontShowOnScreen, true);
    view.show();
    view.hide();
    view.setAttribute(Qt::WA_DontShowOnScreen, false);
    // The last of the start-up work: what it freed goes back to the system.
    return_free_memory();
}

Qt::WindowFlags window_flags(const WindowSpec& spec) {
    Qt::WindowFlags flags = spec.skip_taskbar ? Qt::Tool : Qt::Window;
    if (!spec.decorations) flags |= Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (spec.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void centre_on_screen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

const std::vector<WindowSpec>& window_table() {
    static const std::vector<WindowSpec> table = {
        {"panel", "panel", {480, 360}, std::nullopt, false, false, true, true, true, false, false},
        {"settings", "settings", {1280, 820}, QSize(720, 560), true, true, false, false, false, true, true},
    };
    return table;
}

ShellWindows::ShellWindows() = default;

ShellWindows::~ShellWindows() { destroy(); }

void ShellWindows::create(const std::vector<WindowSpec>& table, const BridgeRoutes& routes) {
    // One off-the-record profile for both windows: one network context and, with
    // process-per-site, one renderer process for the two pages of the same origin.
    profile_ = new QWebEngineProfile(this);
    install_frontend(*profile_);
    const QWebEngineScript channel_script = web_channel_script();

    // The window shown at start loads first and alone: both pages share one renderer
    // process, and the other page parsed beside it would hold back the first paint the
    // chatter waits for. The others load as soon as it has; the hidden panel is ready
    // long before a hotkey can come.
    QWebEngineView* first = nullptr;
    std::vector<std::pair<QWebEngineView*, QUrl>> later;
    for (const WindowSpec& spec : table) {
        const QString label = QString::fromLatin1(spec.label);
        auto* view = new QWebEngineView();
        auto* page = new QWebEnginePage(profile_, view);
        view->setPage(page);
        view->setWindowFlags(window_flags(spec));
        view->setWindowTitle(QStringLiteral("parleybird"));
        view->resize(spec.size);
        if (spec.minimum_size) view->setMinimumSize(*spec.minimum_size);
        if (!spec.resizable) view->setFixedSize(spec.size);
        if (spec.transparent) {
            view->setAttribute(Qt::WA_TranslucentBackground);
            page->setBackgroundColor(Qt::transparent);
        }
        if (!spec.focus_on_create) view->setAttribute(Qt::WA_ShowWithoutActivating);
        // A macOS tool window would otherwise vanish whenever another app is active,
        // which is exactly when the floating panel is used.
        if (spec.skip_taskbar) view->setAttribute(Qt::WA_MacAlwaysShowToolWindow);
        if (spec.maximised) view->setWindowState(Qt::WindowMaximized);
        centre_on_screen(*view);

        BridgeRoutes window_routes = routes;
        window_routes.find_window = [this](const QString& name) { return find_window(name); };
        auto* bridge = new WebChannelBridge(label, window_routes, view);
        auto* channel = new QWebChannel(view);
        channel->registerObject(QStringLiteral("pb"), bridge);
        page->setWebChannel(channel);
        page->scripts().insert(channel_script);

        const QUrl url = frontend_url(QString::fromLatin1(spec.route));
        if (!spec.focus_on_create) {
            connect(view, &QWebEngineView::loadFinished, view, [view] { prepare_hidden(*view); },
                    Qt::SingleShotConnection);
        }
        if (spec.focus_on_create && !first) {
            first = view;
            view->load(url);
        } else {
            later.emplace_back(view, url);
        }
        windows_.push_back({label, view, bridge});
    }
    const auto load_later = [later] {
        for (const auto& [view, url] : later) view->load(url);
    };
    if (first) {
        connect(first, &QWebEngineView::loadFinished, this, load_later, Qt::SingleShotConnection);
    } else {
        load_later();
    }
}

void ShellWindows::destroy() {
    for (const Window& window : windows_) delete window.view;
    windows_.clear();
    delete profile_;
    profile_ = nullptr;
}

QWebEngineView* ShellWindows::find(const QString& label) const {
    for (const Window& window : windows_) {
        if (window.label == label) return window.view;
    }
    return nullptr;
}

QWindow* ShellWindows::find_window(const QString& label) const {
    QWebEngineView* view = find(label);
    if (!view) return nullptr;
    view->winId();  // a window never shown has no native window until asked for one
    return view->windowHandle();
}

void ShellWindows::emit_all(const QString& event, const QJsonValue& payload) {
    for (const Window& window : windows_) window.bridge->send_event(event, payload);
}

void ShellWindows::emit_to(const QString& label, const QString& event, const QJsonValue& payload) {
    for (const Window& window : windows_) {
        if (window.label == label) window.bridge->send_event(event, payload);
    }
}

void ShellWindows::show_panel(const QString& selection, const QString& source) {
    pb::present_panel(*this, selection, source);
}

void ShellWindows::hide_panel() { hide(kPanel); }

void ShellWindows::show_settings() { pb::present_settings(*this); }

std::optional<bool> ShellWindows::panel_visible() const {
    QWebEngineView* panel = find(kPanel);
    if (!panel) return std::nullopt;
    return panel->isVisible();
}

void ShellWindows::present_at_start() {
    pb::present_at_start(*this);
    if (QWebEngineView* settings = find(kSettings)) {
        SettingsWindowEvents::attach(*settings, set_activation_policy);
    }
}

bool ShellWindows::has_window(const QString& label) const { return find(label) != nullptr; }

void ShellWindows::set_policy(ActivationPolicy policy) { set_activation_policy(policy); }

void ShellWindows::activate_app() { activate_application(); }

void ShellWindows::show(const QString& label) {
    if (QWebEngineView* view = find(label)) view->show();
}

void ShellWindows::make_key(const QString& label) {
    QWebEngineView* view = find(label);
    if (!view) return;
    view->raise();
    view->activateWindow();
    if (QWindow* window = view->windowHandle()) make_key_window(*window);
}

void ShellWindows::centre(const QString& label) {
    if (QWebEngineView* view = find(label)) centre_on_screen(*view);
}

void ShellWindows::unminimise(const QString& label) {
    if (QWebEngineView* view = find(label)) view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
}

void ShellWindows::maximise(const QString& label) {
    if (QWebEngineView* view = find(label)) view->setWindowState(view->windowState() | Qt::WindowMaximized);
}

void ShellWindows::hide(const QString& label) {
    if (QWebEngineView* view = find(label)) view->hide();
}

void ShellWindows::send_event(const QString& label, const QString& event, const QJsonValue& payload) {
    emit_to(label, event, payload);
}

}  // namespace pb
