#pragma once

#include "platform/facility_registry.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QWindow;

namespace pb {

// How the bridge reaches the native core: the command table and the facility registry.
struct BridgeRoutes {
    std::function<bool(const QString& name)> has_command;
    // Starts one command; `reply` is called exactly once, on the main thread, now or later.
    std::function<void(const QString& name, const QJsonObject& args, const FacilityReply& reply)> run_command;
    const FacilityRegistry* facilities = nullptr;
    std::function<QWindow*(const QString& label)> find_window;
};

// The `pb` object of one window's QWebChannel: requests in through call(), exactly one
// answered() per request, native events out through event(). Lives on the main thread.
class WebChannelBridge final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    WebChannelBridge(QString label, BridgeRoutes routes, QObject* parent = nullptr);

    QString label() const { return label_; }
    // Sends a native event to this window's page. Main thread only.
    void send_event(const QString& name, const QJsonValue& payload);

public Q_SLOTS:
    void call(qint64 id, const QString& name, const QJsonValue& args);

Q_SIGNALS:
    // Values travel as QVariant: QWebChannel (Qt 6.4) turns a QJsonValue signal argument
    // into an empty array, whatever it holds.
    void answered(qint64 id, bool ok, const QVariant& value);
    void event(const QString& name, const QVariant& payload);

private:
    void route(const QString& name, const QJsonObject& arguments, const FacilityReply& reply);
    void answer(qint64 id, const BridgeAnswer& result);

    QString label_;
    BridgeRoutes routes_;
};

}  // namespace pb
