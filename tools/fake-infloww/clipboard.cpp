/*
 * Provides the Clipboard that copy and paste use. make_clipboard returns the X11 one only when
 * FAKE_INFLOWW_CLIPBOARD is exactly x11. Otherwise it returns one that keeps the text in
 * clipboard.txt inside the given state folder, held by reference, so the folder must outlive it.
 */
#include "clipboard.h"

#include "x11_selection_owner.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace pb::fake {

namespace {

const QString kClipboardFile = QStringLiteral("clipboard.txt");
constexpr int kXclipTimeoutMs = 5000;

class FileClipboard final : public Clipboard {
public:
    explicit FileClipboard(StateFolder& state) : state_(state) {}

    std::optional<QString> read() override {
        // A missing file reads as no text rather than as an empty string.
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
        // A failed start, a run longer than 5 seconds or a nonzero exit all read as no text.
        if (!xclip.waitForFinished(kXclipTimeoutMs) || xclip.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    void write(const QString& text) override { own_clipboard_in_background(text.toUtf8()); }
};

}  // namespace

std::unique_ptr<Clipboard> make_clipboard(StateFolder& state) {
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("FAKE_INFLOWW_CLIPBOARD")) == QLatin1String("x11")) {
        return std::make_unique<X11Clipboard>();
    }
    return std::make_unique<FileClipboard>(state);
}

}  // namespace pb::fake
