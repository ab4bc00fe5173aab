#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <optional>

namespace pb::fake {

// The fake's whole world is a folder of small files (see README.md). Runs of the fake
// may overlap (a watcher and a command), so each run holds the folder's lock while it
// reads and changes the files.
class StateFolder {
public:
    explicit StateFolder(const QString& path);
    ~StateFolder();
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    // False when the folder is missing or cannot be locked; error() says why.
    bool lock();
    QString error() const { return error_; }

    bool exists(const QString& name) const;
    // Nothing when the file is absent.
    std::optional<QByteArray> read(const QString& name) const;
    QString read_text(const QString& name, const QString& fallback = QString()) const;
    void write(const QString& name, const QByteArray& bytes);
    void remove(const QString& name);
    void append_line(const QString& name, const QString& line);

private:
    QDir dir_;
    int lock_fd_ = -1;
    QString error_;
};

}  // namespace pb::fake
