#include "platform/web_channel_bridge.h"

#include <QPointer>

#include <exception>
#include <memory>

namespace pb {

WebChannelBridge::WebChannelBridge(QString label, BridgeRoutes routes, QObject* parent)
    : QObject(parent), label_(std::move(label)), routes_(std::move(routes)) {}

void WebChannelBridge::send_event(const QString& name, const QJsonValue& payload) { Q_EMIT event(name, payload.toVariant()); }

void WebChannelBridge::call(qint64 id, const QString& name, const QJsonValue& args) {
    if (!args.isObject() && !args.isNull() && !args.isUndefined()) {
        answer(id, BridgeAnswer::failure(QStringLiteral("arguments of %1 must be an object").arg(name)));
        return;
    }
    // A facility or a command may answer later (network, updater, the command worker); the
    // page must still get one answer only, and none once its window is gone.
    auto done = std::make_shared<bool>(false);
    const FacilityReply reply = [self = QPointer<WebChannelBridge>(this), id, done](const BridgeAnswer& result) {
        if (*done || !self) return;
        *done = true;
        self->answer(id, result);
    };
    // An exception must not cross into Qt's signal machinery, which would end the
    // process; the page gets it as the call's error instead.
    try {
        route(name, args.toObject(), reply);
    } catch (const std::exception& error) {
        reply(BridgeAnswer::failure(QStringLiteral("%1 failed: %2").arg(name, QString::fromUtf8(error.what()))));
    }
}

void WebChannelBridge::route(const QString& name, const QJsonObject& arguments, const FacilityReply& reply) {
    if (routes_.facilities && routes_.facilities->has(name)) {
        QPointer<WebChannelBridge> self(this);
        const FacilityCaller caller{label_,
                                    [self](const QString& event_name, const QJsonValue& payload) {
                                        if (self) self->send_event(event_name, payload);
                                    },
                                    routes_.find_window};
        routes_.facilities->call(name, arguments, caller, reply);
    } else if (routes_.has_command && routes_.has_command(name)) {
        routes_.run_command(name, arguments, reply);
    } else {
        reply(BridgeAnswer::failure(QStringLiteral("unknown command: %1").arg(name)));
    }
}

void WebChannelBridge::answer(qint64 id, const BridgeAnswer& result) {
    Q_EMIT answered(id, result.ok, result.ok ? result.value.toVariant() : QVariant(result.error));
}

}  // namespace pb
