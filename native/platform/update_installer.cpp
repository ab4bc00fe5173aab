/*
 * Installs a downloaded update package in place of the running program or app bundle, keeping the
 * replaced copy beside it. install_update_package makes a hidden staging folder next to target,
 * unpack streams the gzip tar package into it entry by entry while refusing absolute or
 * parent-climbing paths, replacement_in picks the unpacked item, and swap_file or swap_folder
 * moves it over target and keeps the old one under previous_install's name. The staging folder is
 * a QTemporaryDir, so it is deleted with what is left in it when install_update_package returns,
 * on success or failure. remove_update_leftovers and discard_previous_install clear what a killed
 * run or a finished update leaves behind.
 */
#include "platform/update_installer.h"

#include "platform/path_exchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>

namespace pb {
namespace {

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

// Accepts only relative paths without a ".." component: "bin/app" passes, while "/etc/x",
// "a/../../x" and an empty name fail; single "." components are allowed.
bool is_safe_entry_path(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) return false;
    const auto parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// Returns nothing on success, else the reason it stopped; step hears "unpacking" once per entry
// fully written. Entries are rewritten to lie under folder before the disk writer sees them. An
// error returns at once, leaving the entries already written in folder.
std::optional<QString> unpack(const QString& package_file, const QString& folder, const std::function<void(const char*)>& step) {
    ArchiveReader reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    ArchiveWriter writer(archive_write_disk_new(), archive_write_free);
    // Restores modification times and permission bits, so an entry stored as executable stays
    // executable, and lets the disk writer refuse symlink traversal and ".." on its own as well.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // 64 KiB is the block size the file is read in, so the package is never loaded whole.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(package_file).constData(), 64 * 1024) != ARCHIVE_OK) {
        return QStringLiteral("the package is not a .tar.gz archive: %1").arg(QString::fromUtf8(archive_error_string(reader.get())));
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        if (!is_safe_entry_path(name)) return QStringLiteral("the package holds an unsafe path: %1").arg(name);
        // Example: with folder "/apps/.stage-ab12" the entry "App.app/Contents/x" is written to
        // "/apps/.stage-ab12/App.app/Contents/x".
        archive_entry_set_pathname(entry, QDir(folder).filePath(name).toUtf8().constData());
        // A hard link entry names another entry as its source; that name gets the same check and
        // folder prefix, or the link would point outside folder.
        if (const char* link = archive_entry_hardlink(entry)) {
            const QString link_name = QString::fromUtf8(link);
            if (!is_safe_entry_path(link_name)) return QStringLiteral("the package holds an unsafe link: %1").arg(link_name);
            archive_entry_set_hardlink(entry, QDir(folder).filePath(link_name).toUtf8().constData());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return QStringLiteral("cannot unpack %1: %2").arg(name, QString::fromUtf8(archive_error_string(writer.get())));
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int data_status = ARCHIVE_OK;
        // Data arrives in blocks tagged with their offset in the entry, so gaps in sparse files
        // land at the right place; ARCHIVE_EOF ends the entry.
        while ((data_status = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                return QStringLiteral("cannot unpack %1: %2").arg(name, QString::fromUtf8(archive_error_string(writer.get())));
            }
        }
        // Any status other than ARCHIVE_EOF after the data loop means reading failed in the middle
        // of an entry.
        if (data_status != ARCHIVE_EOF) {
            return QStringLiteral("the package is damaged: %1").arg(QString::fromUtf8(archive_error_string(reader.get())));
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return QStringLiteral("cannot unpack %1: %2").arg(name, QString::fromUtf8(archive_error_string(writer.get())));
        }
        step("unpacking");
    }
    // The header loop ends with ARCHIVE_EOF only after the last entry; any other status is a read
    // error.
    if (status != ARCHIVE_EOF) {
        return QStringLiteral("the package is damaged: %1").arg(QString::fromUtf8(archive_error_string(reader.get())));
    }
    return std::nullopt;
}

// The unpacked entry that replaces target: the one with target's name, else the only one.
std::optional<QString> replacement_in(const QString& folder, const QString& target_name) {
    // Hidden and system entries are listed too, so a single dot-named item still counts as the
    // only one.
    const QStringList top = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (top.contains(target_name)) return QDir(folder).filePath(target_name);
    // Example: for target "app" and a package holding only "app-1.2" this gives folder/app-1.2; a
    // package holding "a" and "b" but no "app" gives nothing.
    if (top.size() == 1) return QDir(folder).filePath(top.first());
    return std::nullopt;
}

QString error_text(const std::error_code& error) { return QString::fromStdString(error.message()); }

const QString staging_prefix = QStringLiteral(".parleybird-update-");

// A file is replaced by one rename, which is atomic; the old one is first linked to its
// kept name, so it stays on disk without ever being missing from target.
std::optional<QString> swap_file(const std::filesystem::path& replacement, const std::filesystem::path& target,
                                 const std::filesystem::path& previous, const std::function<void(const char*)>& step) {
    std::error_code error;
    // A hard link makes previous share target's data without copying it; where linking fails, a
    // full copy is made instead. The caller has already removed any old previous.
    std::filesystem::create_hard_link(target, previous, error);
    if (error) std::filesystem::copy_file(target, previous, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return QStringLiteral("cannot keep the installed program: %1").arg(error_text(error));
    step("previous kept");
    // Adds execute bits for everyone and read for the owner to what the unpacked file already has.
    std::filesystem::permissions(replacement,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec | std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add, error);
    // The running executable keeps its open file; the path now names the new one.
    std::filesystem::rename(replacement, target, error);
    // When the rename fails, target is untouched, so only the kept copy is removed to leave the
    // folder as it was.
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(previous, ignored);
        return QStringLiteral("cannot put the new program in place: %1").arg(error_text(error));
    }
    step("swapped");
    return std::nullopt;
}

// A bundle folder cannot be renamed over a non-empty one; the two are exchanged in one
// step instead, and the old one, now in the staging folder, is moved to its kept name.
std::optional<QString> swap_folder(const std::filesystem::path& replacement, const std::filesystem::path& target,
                                   const std::filesystem::path& previous, const std::function<void(const char*)>& step) {
    // After the exchange, target names the new bundle and the replacement path inside the staging
    // folder names the old one.
    if (auto error = exchange_paths(QString::fromStdString(replacement.string()), QString::fromStdString(target.string()))) {
        return QStringLiteral("cannot put the new app in place: %1").arg(*error);
    }
    step("swapped");
    std::error_code error;
    // A failed rename is not reported: the new bundle is already in place, and the old one is
    // deleted along with the staging folder.
    std::filesystem::rename(replacement, previous, error);
    if (!error) step("previous kept");
    return std::nullopt;
}

}  // namespace

// Example: "/opt/app/run" gives "/opt/app/run.previous".
QString previous_install(const QString& target) { return target + QStringLiteral(".previous"); }

// Removes only hidden folders beside target whose names match the staging or download prefix; the
// Dirs filter leaves files alone.
void remove_update_leftovers(const QString& target) {
    const QDir folder = QFileInfo(target).absoluteDir();
    const QStringList patterns{staging_prefix + QLatin1Char('*'), QStringLiteral(".parleybird-download-*")};
    for (const QString& name : folder.entryList(patterns, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QDir(folder.filePath(name)).removeRecursively();
    }
}

void discard_previous_install(const QString& target) {
    std::error_code ignored;
    // remove_all takes either a file or a folder; a missing path or an error is ignored.
    std::filesystem::remove_all(previous_install(target).toStdString(), ignored);
}

std::optional<QString> install_update_package(const QString& package_file, const QString& target,
                                              const std::function<void(const char*)>& step) {
    // Wraps step so that callees can call it unconditionally, even when no step was given.
    const auto report = [&step](const char* name) {
        if (step) step(name);
    };
    const QFileInfo target_info(target);
    if (!target_info.exists()) return QStringLiteral("nothing to update at %1").arg(target);
    const QDir folder(target_info.absolutePath());
    // QTemporaryDir replaces XXXXXX with a unique suffix; placing it in target's own folder keeps
    // the later rename or exchange on one file system.
    QTemporaryDir staging(folder.filePath(staging_prefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid()) {
        return QStringLiteral("cannot create a temporary folder beside %1: %2").arg(target, staging.errorString());
    }
    if (auto error = unpack(package_file, staging.path(), report)) return error;
    report("unpacked");
    const auto replacement = replacement_in(staging.path(), target_info.fileName());
    if (!replacement) return QStringLiteral("the package does not contain %1").arg(target_info.fileName());
    // A file cannot take the place of a bundle folder, nor the reverse, because each kind has its
    // own swap.
    if (QFileInfo(*replacement).isDir() != target_info.isDir()) {
        return QStringLiteral("the package's %1 is not the same kind of item as the installed one")
            .arg(QFileInfo(*replacement).fileName());
    }
    const std::filesystem::path previous = previous_install(target_info.absoluteFilePath()).toStdString();
    std::error_code ignored;
    // A previous copy left by an earlier update is cleared first, so the link, copy or rename into
    // that name does not collide with it.
    std::filesystem::remove_all(previous, ignored);
    const std::filesystem::path from = replacement->toStdString();
    const std::filesystem::path to = target_info.absoluteFilePath().toStdString();
    return target_info.isDir() ? swap_folder(from, to, previous, report) : swap_file(from, to, previous, report);
}

}  // namespace pb
