#pragma once

#include "common/result.h"
#include "platform/atomic_file.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace pb {

// The pages' key-value store: one JSON object kept in "settings.json" inside folder. One
// instance serves both windows. Main thread only.
//
// The file is read once, on first use. A file that cannot be read or parsed makes every
// operation fail with that reason and is never written over: the store keeps refusing
// until the file reads again (reload) or an explicit reset moves it aside.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    static constexpr int auto_save_delay_ms = 100;

    explicit SettingsStore(QString folder, QObject* parent = nullptr);

    QString file_path() const;
    void set_before_rename(BeforeRename hook) { before_rename_ = std::move(hook); }

    // Each returns nothing on success, else the error text.
    std::optional<QString> load();
    std::optional<QString> reload();
    std::optional<QString> save();
    std::optional<QString> set(const QString& key, const QJsonValue& value);
    std::optional<QString> clear();
    std::optional<QString> reset();

    // One change set on the object under key (a missing or non-object value counts as an
    // empty object): the members of `set` are set, those named in `remove` dropped, and the
    // file is saved before the call returns. Read, merge, write and rename happen within this
    // one call on the main thread, which no other store operation can enter meanwhile, so two
    // windows saving at once never drop each other's members. A failed save leaves the object
    // as it was, in memory too. Returns the object as saved.
    Result<QJsonObject> merge(const QString& key, const QJsonObject& set, const QStringList& remove);

    Result<QJsonValue> get(const QString& key);
    Result<bool> remove(const QString& key);
    Result<QJsonObject> contents();

    // Saves pending changes now (at quit); failures are logged without values.
    void flush();

private:
    std::optional<QString> read_file();
    std::optional<QString> ensure_loaded();
    void mark_dirty();

    QString folder_;
    BeforeRename before_rename_;
    QJsonObject data_;
    bool loaded_ = false;
    bool dirty_ = false;
    QTimer auto_save_;
};

}  // namespace pb
