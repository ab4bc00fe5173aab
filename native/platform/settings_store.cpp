#include "platform/settings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pb {

SettingsStore::SettingsStore(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
    auto_save_.setSingleShot(true);
    auto_save_.setInterval(auto_save_delay_ms);
    connect(&auto_save_, &QTimer::timeout, this, &SettingsStore::flush);
}

QString SettingsStore::file_path() const { return QDir(folder_).filePath(QStringLiteral("settings.json")); }

std::optional<QString> SettingsStore::read_file() {
    loaded_ = false;
    dirty_ = false;
    auto_save_.stop();
    data_ = {};
    QFile file(file_path());
    if (!file.exists()) {
        loaded_ = true;
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("could not read settings file %1: %2").arg(file_path(), file.errorString());
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        return QStringLiteral("settings file %1 is not valid JSON: %2 at offset %3")
            .arg(file_path(), parse_error.errorString())
            .arg(parse_error.offset);
    }
    if (!document.isObject()) {
        return QStringLiteral("settings file %1 is not valid JSON: the top level is not an object").arg(file_path());
    }
    data_ = document.object();
    loaded_ = true;
    return std::nullopt;
}

std::optional<QString> SettingsStore::ensure_loaded() { return loaded_ ? std::nullopt : read_file(); }

std::optional<QString> SettingsStore::load() { return ensure_loaded(); }

std::optional<QString> SettingsStore::reload() { return read_file(); }

void SettingsStore::mark_dirty() {
    dirty_ = true;
    auto_save_.start();
}

std::optional<QString> SettingsStore::save() {
    if (auto error = ensure_loaded()) return error;
    auto_save_.stop();
    if (auto error = write_file_atomically(file_path(), QJsonDocument(data_).toJson(QJsonDocument::Indented), before_rename_)) {
        return QStringLiteral("could not save settings file %1: %2").arg(file_path(), *error);
    }
    dirty_ = false;
    return std::nullopt;
}

void SettingsStore::flush() {
    if (!dirty_) return;
    if (auto error = save()) qWarning("parleybird: %s", qUtf8Printable(*error));
}

std::optional<QString> SettingsStore::set(const QString& key, const QJsonValue& value) {
    if (auto error = ensure_loaded()) return error;
    data_.insert(key, value);
    mark_dirty();
    return std::nullopt;
}

std::optional<QString> SettingsStore::clear() {
    if (auto error = ensure_loaded()) return error;
    data_ = {};
    mark_dirty();
    return std::nullopt;
}

std::optional<QString> SettingsStore::reset() {
    if (read_file()) {
        // The unreadable file is kept for the user under a new name, never overwritten.
        const QString aside = file_path() + QStringLiteral(".corrupt-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
        if (!QFile::rename(file_path(), aside)) {
            return QStringLiteral("could not move the unreadable settings file %1 aside").arg(file_path());
        }
        loaded_ = true;
    }
    data_ = {};
    dirty_ = true;
    return save();
}

Result<QJsonObject> SettingsStore::merge(const QString& key, const QJsonObject& set, const QStringList& remove) {
    if (auto error = ensure_loaded()) return Result<QJsonObject>::err(*error);
    const QJsonValue before = data_.value(key);
    QJsonObject merged = before.toObject();
    for (auto it = set.begin(); it != set.end(); ++it) merged.insert(it.key(), it.value());
    for (const QString& name : remove) merged.remove(name);
    data_.insert(key, merged);
    if (auto error = save()) {
        if (before.isUndefined()) data_.remove(key);
        else data_.insert(key, before);
        return Result<QJsonObject>::err(*error);
    }
    return Result<QJsonObject>::ok(merged);
}

Result<QJsonValue> SettingsStore::get(const QString& key) {
    if (auto error = ensure_loaded()) return Result<QJsonValue>::err(*error);
    return Result<QJsonValue>::ok(data_.value(key).isUndefined() ? QJsonValue(QJsonValue::Null) : data_.value(key));
}

Result<bool> SettingsStore::remove(const QString& key) {
    if (auto error = ensure_loaded()) return Result<bool>::err(*error);
    if (!data_.contains(key)) return Result<bool>::ok(false);
    data_.remove(key);
    mark_dirty();
    return Result<bool>::ok(true);
}

Result<QJsonObject> SettingsStore::contents() {
    if (auto error = ensure_loaded()) return Result<QJsonObject>::err(*error);
    return Result<QJsonObject>::ok(data_);
}

}  // namespace pb
