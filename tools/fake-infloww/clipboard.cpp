#include "clipboard.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace pb::fake {

namespace {

const QString kClipboardFile = QStringLiteral("clipboard.txt");
constexpr int kXclipTimeoutMs = 5000;
constexpr int kOwnershipPollMs = 5;

class FileClipboard final : public Clipboard {
public:
    explicit FileClipboard(StateFolder& state) : state_(state) {}

    std::optional<QString> read() override {
        if (const auto bytes = state_.read(kClipboardFile)) {
            return QString::fromUtf8(*bytes);
        }
        return std::nullopt;
    }

    void write(const QString& text) override { state_.write(kClipboardFile, text.toUtf8()); }

private:
    StateFolder& state_;
};

class X11Clipboard final : public Clipboard {
public:
    std::optional<QString> read() override {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-o")});
        if (!xclip.waitForFinished(kXclipTimeoutMs) || xclip.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    void write(const QString& text) override {
        QProcess xclip;
        // xclip stays behind to own the selection; with no pipes of ours on its output
        // nothing waits for it to go away.
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-i")});
        if (!xclip.waitForStarted(kXclipTimeoutMs)) {
            return;
        }
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        xclip.waitForFinished(kXclipTimeoutMs);
        // xclip's parent can exit before its background half owns the selection; a real
        // copy is done once it returns, so wait until the text can be read back.
        QDeadlineTimer deadline(kXclipTimeoutMs);
        while (read() != text && !deadline.hasExpired()) {
            QThread::msleep(kOwnershipPollMs);
        }
    }
};

}  // namespace

std::unique_ptr<Clipboard> make_clipboard(StateFolder& state) {
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("FAKE_INFLOWW_CLIPBOARD")) == QLatin1String("x11")) {
        return std::make_unique<X11Clipboard>();
    }
    return std::make_unique<FileClipboard>(state);
}

}  // namespace pb::fake
