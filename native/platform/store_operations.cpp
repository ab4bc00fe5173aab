#include "platform/store_operations.h"

#include "platform/facility_args.h"

#include <QJsonArray>

namespace pb {
namespace {

BridgeAnswer answer(const std::optional<QString>& error) {
    return error ? BridgeAnswer::failure(*error) : BridgeAnswer::success();
}

template <class T>
BridgeAnswer answer(const Result<T>& result) {
    return result.is_ok() ? BridgeAnswer::success(QJsonValue(result.value())) : BridgeAnswer::failure(result.error());
}

using Listing = std::function<QJsonValue(const QJsonObject& contents)>;

void add_listing(FacilityRegistry& registry, SettingsStore& store, const QString& name, Listing listing) {
    registry.add(name, [&store, listing = std::move(listing)](const QJsonObject&, const FacilityCaller&, FacilityReply reply) {
        const auto contents = store.contents();
        reply(contents.is_ok() ? BridgeAnswer::success(listing(contents.value())) : BridgeAnswer::failure(contents.error()));
    });
}

using KeyOperation = std::function<BridgeAnswer(const QString& key, const QJsonObject& args)>;

void add_keyed(FacilityRegistry& registry, const QString& name, KeyOperation operation) {
    registry.add(name, [operation = std::move(operation)](const QJsonObject& args, const FacilityCaller&, FacilityReply reply) {
        const auto key = string_arg(args, QStringLiteral("key"));
        reply(key.is_ok() ? operation(key.value(), args) : BridgeAnswer::failure(key.error()));
    });
}

using Action = std::optional<QString> (SettingsStore::*)();

void add_action(FacilityRegistry& registry, SettingsStore& store, const QString& name, Action action) {
    registry.add(name, [&store, action](const QJsonObject&, const FacilityCaller&, FacilityReply reply) {
        reply(answer((store.*action)()));
    });
}

}  // namespace

void register_store_operations(FacilityRegistry& registry, SettingsStore& store) {
    add_action(registry, store, QStringLiteral("store.load"), &SettingsStore::load);
    add_action(registry, store, QStringLiteral("store.clear"), &SettingsStore::clear);
    add_action(registry, store, QStringLiteral("store.reset"), &SettingsStore::reset);
    add_action(registry, store, QStringLiteral("store.reload"), &SettingsStore::reload);
    add_action(registry, store, QStringLiteral("store.save"), &SettingsStore::save);

    add_keyed(registry, QStringLiteral("store.get"), [&store](const QString& key, const QJsonObject&) { return answer(store.get(key)); });
    add_keyed(registry, QStringLiteral("store.set"), [&store](const QString& key, const QJsonObject& args) {
        if (!args.contains(QStringLiteral("value"))) return BridgeAnswer::failure(QStringLiteral("argument 'value' is missing"));
        return answer(store.set(key, args.value(QStringLiteral("value"))));
    });
    add_keyed(registry, QStringLiteral("store.merge"), [&store](const QString& key, const QJsonObject& args) {
        const QJsonValue set = args.value(QStringLiteral("set"));
        if (!set.isObject()) return BridgeAnswer::failure(QStringLiteral("argument 'set' must be an object"));
        if (auto error = optional_arg_error(args, QStringLiteral("remove"), QJsonValue::Array)) return BridgeAnswer::failure(*error);
        QStringList remove;
        for (const QJsonValue& name : args.value(QStringLiteral("remove")).toArray()) {
            if (!name.isString()) return BridgeAnswer::failure(QStringLiteral("argument 'remove' must hold only strings"));
            remove.append(name.toString());
        }
        return answer(store.merge(key, set.toObject(), remove));
    });
    add_keyed(registry, QStringLiteral("store.has"), [&store](const QString& key, const QJsonObject&) {
        const auto contents = store.contents();
        return contents.is_ok() ? BridgeAnswer::success(contents.value().contains(key)) : BridgeAnswer::failure(contents.error());
    });
    add_keyed(registry, QStringLiteral("store.delete"), [&store](const QString& key, const QJsonObject&) { return answer(store.remove(key)); });

    add_listing(registry, store, QStringLiteral("store.keys"),
                [](const QJsonObject& contents) { return QJsonArray::fromStringList(contents.keys()); });
    add_listing(registry, store, QStringLiteral("store.values"), [](const QJsonObject& contents) {
        QJsonArray values;
        for (const QJsonValue& value : contents) values.append(value);
        return values;
    });
    add_listing(registry, store, QStringLiteral("store.entries"), [](const QJsonObject& contents) {
        QJsonArray entries;
        for (auto it = contents.begin(); it != contents.end(); ++it) entries.append(QJsonArray{it.key(), it.value()});
        return entries;
    });
    add_listing(registry, store, QStringLiteral("store.length"),
                [](const QJsonObject& contents) { return QJsonValue(static_cast<int>(contents.size())); });
}

}  // namespace pb
