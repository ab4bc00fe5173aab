#include "platform/atomic_file.h"

#include "platform/durable_sync.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pb {

std::optional<QString> write_file_atomically(const QString& path, const QByteArray& bytes,
                                             const BeforeRename& before_rename) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("cannot create folder %1").arg(QFileInfo(path).absolutePath());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
    if (!sync_to_storage(file.handle())) return QStringLiteral("cannot sync the file to disk");
    if (before_rename && !before_rename()) return QStringLiteral("write interrupted before the file was replaced");
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace pb
