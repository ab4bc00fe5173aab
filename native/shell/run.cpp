#include "shell/run.h"

#include "bridge/opener.h"
#include "bridge/script_runner.h"
#include "bridge/spare_osascript_runner.h"
#include "commands/command_worker.h"
#include "commands/dispatcher.h"
#include "live/live_state.h"
#include "live/watchers.h"
#include "platform/built_in_config.h"
#include "platform/facilities.h"
#include "platform/global_shortcut.h"
#include "platform/update_installer.h"
#include "shell/app_icon.h"
#include "shell/cancel_key.h"
#include "shell/fatal.h"
#include "shell/frontend.h"
#include "shell/hotkey_routine.h"
#include "shell/qt_app_handle.h"
#include "shell/shell_windows.h"
#include "shell/termination_signals.h"
#include "shell/tray.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace pb {
namespace {

// Both pages come from one origin; one renderer process for the site keeps the
// always-running app small.
void prepare_web_engine() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--process-per-site")) {
        flags.append(flags.isEmpty() ? "" : " ").append("--process-per-site");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    register_frontend_scheme();
}

// Qt aborts with a terse message when it finds no display; say it plainly instead.
void check_display() {
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        fatal(QStringLiteral("running the application failed: no display (DISPLAY is not set)"));
    }
#endif
}

// Answers from the command worker reach the pages as queued calls on the GUI thread.
void deliver_on_gui_thread(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Runs one step of start-up that may throw; a failure ends the program and says why.
template <typename Step>
void start_or_fail(const Step& step) {
    try {
        step();
    } catch (const std::exception& error) {
        fatal(QStringLiteral("running the application failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

BridgeRoutes bridge_routes(const Dispatcher& dispatcher, CommandWorker& worker, const FacilityRegistry& facilities) {
    BridgeRoutes routes;
    routes.has_command = [&dispatcher](const QString& name) { return dispatcher.has_command(name); };
    routes.run_command = [&worker](const QString& name, const QJsonObject& args, const FacilityReply& reply) {
        worker.run(name, args, [reply](const CommandAnswer& answer) {
            reply(answer.ok ? BridgeAnswer::success(answer.value) : BridgeAnswer::failure(answer.error));
        });
    };
    routes.facilities = &facilities;
    return routes;
}

}  // namespace

void run(int argc, char** argv) {
    // Answered before anything needs a display, so a package check or a script can ask.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", qPrintable(product_name()), qPrintable(app_version()));
        std::exit(0);
    }
    check_display();
    prepare_web_engine();

    QApplication application(argc, argv);
    QApplication::setApplicationName(product_name());
    QApplication::setApplicationVersion(app_version());
    QApplication::setOrganizationDomain(app_identifier());
    // The hidden panel keeps the program alive; closing the settings window only hides it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(default_window_icon());
    quit_on_termination_signals();

    auto live = std::make_shared<LiveState>();
    ShellWindows windows;
    auto app = std::make_shared<QtAppHandle>(windows);
    auto scripts = std::make_shared<OsascriptRunner>();
    const std::shared_ptr<Clock> clock = shared_system_clock();
    auto countdown = std::make_shared<SendCountdown>();

    const Dispatcher dispatcher(
        CoreContext{app, live, scripts, std::shared_ptr<Opener>(make_platform_opener()), clock, countdown});
    FacilityRegistry facilities;
    std::unique_ptr<CommandWorker> worker;
    std::unique_ptr<GlobalShortcut> shortcut;
    // The hotkey's own osascript, waiting before the press. It lives on the command worker
    // (prepared and used only there); at the exit below it reads an empty script and ends.
    auto hotkey_scripts = std::make_shared<SpareOsascriptRunner>();
    HotkeyHandler hotkey([&worker, app, hotkey_scripts, clock, live] {
        worker->post([app, hotkey_scripts, clock, live] { run_hotkey_routine(*app, *hotkey_scripts, *clock, *live); });
    });
    start_or_fail([&] {
        worker = std::make_unique<CommandWorker>(dispatcher, deliver_on_gui_thread);
        worker->post([hotkey_scripts] { hotkey_scripts->prepare(); });
        register_facilities(facilities);
        shortcut = register_global_shortcut(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Space,
                                            [&hotkey](const Shortcut& s, ShortcutState state) { hotkey.on_shortcut(s, state); });
        hotkey.remember(shortcut->shortcut());
    });

    // The start-up step.
    Tray tray(app, live, countdown, QApplication::windowIcon());
    CancelKey cancel_key(countdown, grab_escape_key());
    app->set_countdown_view([&tray, &cancel_key, &windows](std::optional<int> seconds_left) {
        cancel_key.follow(seconds_left);
        tray.show_send_countdown(seconds_left, windows.panel_visible().value_or(false));
    });
    try {
        start_live_watcher(live, app, clock);
        start_infloww_watcher(live, app, scripts, clock);
    } catch (const std::exception& error) {
        fatal(QString::fromUtf8(error.what()));
    }
    // The windows come last: the settings page's load runs on this thread's event loop,
    // which nothing else holds up once it has been asked for.
    start_or_fail([&] { windows.create(window_table(), bridge_routes(dispatcher, *worker, facilities)); });
    windows.present_at_start();
    // This version runs: the one an update replaced is no longer needed to fall back on.
    discard_previous_install(running_install_target());

    const int status = QApplication::exec();
    windows.destroy();
    // The watcher threads are never joined; ending here keeps them from running into
    // objects that static destruction has already torn down.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace pb
