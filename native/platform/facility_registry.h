#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWindow;

namespace pb {

// One answer to one bridge request: a JSON value, or one plain error text.
struct BridgeAnswer {
    bool ok = true;
    QJsonValue value;
    QString error;

    static BridgeAnswer success(QJsonValue v = QJsonValue::Null) { return {true, std::move(v), {}}; }
    static BridgeAnswer failure(QString e) { return {false, QJsonValue::Null, std::move(e)}; }
};

// The window a request came from.
struct FacilityCaller {
    QString label;  // "panel" or "settings"
    // Sends an event to the calling window only (updater progress). Not named "emit":
    // Qt defines that word away in every file that includes QObject.
    std::function<void(const QString& event, const QJsonValue& payload)> send_event;
    // Finds a window by label (window.* operations); null when there is none.
    std::function<QWindow*(const QString& label)> find_window;
};

using FacilityReply = std::function<void(const BridgeAnswer&)>;
// Handlers run on the main thread and call reply exactly once, now or later.
using FacilityHandler = std::function<void(const QJsonObject& args, const FacilityCaller& caller, FacilityReply reply)>;

// The capability list: exactly the operations registered here are reachable from pages.
class FacilityRegistry {
public:
    void add(const QString& name, FacilityHandler handler) { handlers_.insert(name, std::move(handler)); }
    bool has(const QString& name) const { return handlers_.contains(name); }
    QStringList names() const { return handlers_.keys(); }
    void call(const QString& name, const QJsonObject& args, const FacilityCaller& caller, FacilityReply reply) const {
        handlers_.value(name)(args, caller, std::move(reply));
    }

private:
    QHash<QString, FacilityHandler> handlers_;
};

}  // namespace pb
