#include "platform/facilities.h"

#include "platform/built_in_config.h"
#include "platform/clipboard.h"
#include "platform/credential_store.h"
#include "platform/facility_args.h"
#include "platform/http_fetch.h"
#include "platform/process_control.h"
#include "platform/settings_store.h"
#include "platform/store_operations.h"
#include "platform/update_installer.h"
#include "platform/window_operations.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace pb {
namespace {

// What the operations share for the life of the application.
class FacilityServices : public QObject {
public:
    explicit FacilityServices(const FacilitySettings& settings)
        : QObject(QCoreApplication::instance()),
          store(settings.store_folder, this),
          fetch(network, settings.http_allow_list),
          credentials(settings.credential_service),
          updater(network, settings.updater),
          program(QCoreApplication::applicationFilePath()),
          arguments(QCoreApplication::arguments().mid(1)) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { store.flush(); });
    }

    QNetworkAccessManager network;
    SettingsStore store;
    HttpFetch fetch;
    CredentialStore credentials;
    Updater updater;
    // Taken at start: once an update replaced the executable, the running one no longer
    // has a path of its own.
    QString program;
    QStringList arguments;
};

using Simple = std::function<BridgeAnswer(const QJsonObject& args)>;

void add_simple(FacilityRegistry& registry, const QString& name, Simple operation) {
    registry.add(name, [operation = std::move(operation)](const QJsonObject& args, const FacilityCaller&,
                                                           FacilityReply reply) { reply(operation(args)); });
}

// Only web and mail links: a page must not be able to start local programs or files.
BridgeAnswer open_url(const QJsonObject& args) {
    const auto text = string_arg(args, QStringLiteral("url"));
    if (!text.is_ok()) return BridgeAnswer::failure(text.error());
    const QUrl url(text.value(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))) {
        return BridgeAnswer::failure(QStringLiteral("open failed: only http, https and mailto links can be opened"));
    }
    if (!QDesktopServices::openUrl(url)) return BridgeAnswer::failure(QStringLiteral("open failed: %1").arg(url.toString()));
    return BridgeAnswer::success();
}

void register_clipboard(FacilityRegistry& registry) {
    add_simple(registry, QStringLiteral("clipboard.readText"), [](const QJsonObject&) {
        const auto text = read_clipboard_text();
        return BridgeAnswer::success(text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null));
    });
    add_simple(registry, QStringLiteral("clipboard.writeText"), [](const QJsonObject& args) {
        const auto text = string_arg(args, QStringLiteral("text"));
        if (!text.is_ok()) return BridgeAnswer::failure(text.error());
        if (auto error = write_clipboard_text(text.value())) {
            return BridgeAnswer::failure(QStringLiteral("clipboard write failed: %1").arg(*error));
        }
        return BridgeAnswer::success();
    });
}

void register_credentials(FacilityRegistry& registry, const CredentialStore& credentials) {
    registry.add(QStringLiteral("credentials.get"),
                 [&credentials](const QJsonObject& args, const FacilityCaller&, FacilityReply reply) { credentials.get(args, std::move(reply)); });
    registry.add(QStringLiteral("credentials.set"),
                 [&credentials](const QJsonObject& args, const FacilityCaller&, FacilityReply reply) { credentials.set(args, std::move(reply)); });
    registry.add(QStringLiteral("credentials.delete"), [&credentials](const QJsonObject& args, const FacilityCaller&,
                                                                      FacilityReply reply) { credentials.remove(args, std::move(reply)); });
}

void register_process(FacilityRegistry& registry, const FacilityServices& services) {
    add_simple(registry, QStringLiteral("process.exit"), [](const QJsonObject& args) {
        const QJsonValue code = args.value(QStringLiteral("code"));
        if (!code.isUndefined() && !code.isNull() && !code.isDouble()) {
            return BridgeAnswer::failure(QStringLiteral("argument 'code' must be a number"));
        }
        const int status = code.toInt(0);
        QTimer::singleShot(0, qApp, [status] { QCoreApplication::exit(status); });
        return BridgeAnswer::success();
    });
    add_simple(registry, QStringLiteral("process.relaunch"), [&services](const QJsonObject&) {
        const auto error = relaunch(services.program, services.arguments);
        return error ? BridgeAnswer::failure(*error) : BridgeAnswer::success();
    });
}

void register_updater(FacilityRegistry& registry, Updater& updater) {
    registry.add(QStringLiteral("updater.check"),
                 [&updater](const QJsonObject&, const FacilityCaller&, FacilityReply reply) { updater.check(std::move(reply)); });
    registry.add(QStringLiteral("updater.downloadAndInstall"),
                 [&updater](const QJsonObject&, const FacilityCaller& caller, FacilityReply reply) {
                     updater.download_and_install(caller, std::move(reply));
                 });
}

void register_app_info(FacilityRegistry& registry) {
    add_simple(registry, QStringLiteral("app.getName"), [](const QJsonObject&) { return BridgeAnswer::success(product_name()); });
    add_simple(registry, QStringLiteral("app.getVersion"), [](const QJsonObject&) { return BridgeAnswer::success(app_version()); });
    add_simple(registry, QStringLiteral("app.getIdentifier"),
               [](const QJsonObject&) { return BridgeAnswer::success(app_identifier()); });
    // The page's default service address, from the same build option as the allow-list and
    // the update endpoint, so one deployment value sets all three.
    add_simple(registry, QStringLiteral("app.getServiceOrigin"),
               [](const QJsonObject&) { return BridgeAnswer::success(service_origin()); });
}

}  // namespace

FacilitySettings built_in_facility_settings() {
    FacilitySettings settings;
    settings.store_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    settings.http_allow_list = http_allow_list();
    settings.credential_service = app_identifier();
    settings.updater = {update_endpoint(), update_public_key(), app_version(), platform_name(), running_install_target()};
    return settings;
}

void register_facilities(FacilityRegistry& registry) { register_facilities(registry, built_in_facility_settings()); }

void register_facilities(FacilityRegistry& registry, const FacilitySettings& settings) {
    auto* services = new FacilityServices(settings);
    add_simple(registry, QStringLiteral("opener.openUrl"), open_url);
    register_clipboard(registry);
    register_store_operations(registry, services->store);
    register_credentials(registry, services->credentials);
    registry.add(QStringLiteral("http.fetch"), [services](const QJsonObject& args, const FacilityCaller&, FacilityReply reply) {
        services->fetch.fetch(args, std::move(reply));
    });
    register_process(registry, *services);
    register_updater(registry, services->updater);
    register_app_info(registry);
    register_window_operations(registry);
}

}  // namespace pb
