/*
 * Gives each run of the fake named access to the files of one folder, guarded by an exclusive
 * flock on its ".lock" file. lock() must succeed before files are read or changed, and the
 * descriptor stays open until destruction, so the lock covers the whole run. Reads report an
 * absent file as nothing, while failed writes are dropped silently.
 */
#include "state_folder.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pb::fake {

StateFolder::StateFolder(const QString& path) : dir_(path) {}

StateFolder::~StateFolder() {
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);  // closing releases the flock
    }
}

bool StateFolder::lock() {
    if (dir_.path().isEmpty() || !dir_.exists()) {
        error_ = QStringLiteral("state folder \"%1\" does not exist").arg(dir_.path());
        return false;
    }
    const QByteArray lock_path = QFile::encodeName(dir_.filePath(QStringLiteral(".lock")));
    lock_fd_ = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_EX blocks until any overlapping run closes its descriptor, so runs take turns rather
    // than fail.
    if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX) != 0) {
        error_ = QStringLiteral("cannot lock the state folder \"%1\"").arg(dir_.path());
        return false;
    }
    return true;
}

bool StateFolder::exists(const QString& name) const {
    return QFile::exists(dir_.filePath(name));
}

std::optional<QByteArray> StateFolder::read(const QString& name) const {
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QString StateFolder::read_text(const QString& name, const QString& fallback) const {
    const std::optional<QByteArray> bytes = read(name);
    // Only an absent or unreadable file yields the fallback; an empty file gives an empty string.
    return bytes ? QString::fromUtf8(*bytes) : fallback;
}

void StateFolder::write(const QString& name, const QByteArray& bytes) {
    // QSaveFile writes a temporary file and renames it on commit, so a reader never sees
    // half-written contents.
    QSaveFile file(dir_.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

void StateFolder::remove(const QString& name) {
    QFile::remove(dir_.filePath(name));
}

void StateFolder::append_line(const QString& name, const QString& line) {
    QFile file(dir_.filePath(name));
    // Append creates the file when it is absent.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line.toUtf8() + '\n');
    }
}

}  // namespace pb::fake
