// parleybird-cli: looks at Infloww the way the app does, for users and support.
#include "bridge/accessibility.h"
#include "bridge/chat_reader.h"
#include "bridge/script_runner.h"
#include "common/text.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Exit status when a command ran but found nothing or failed; usage errors and an unreadable pick
// file return kUsageError instead.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

const char* const kUsage =
    "usage: parleybird-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Looks at Infloww the way parleybird does, through osascript and System Events.\n"
    "\n"
    "commands:\n"
    "  probe                        print the chat text parleybird reads from Infloww's front\n"
    "                               window (nothing when it reads nothing, whatever the reason)\n"
    "  fan-line                     print the fan's last line as parleybird picks it; on failure\n"
    "                               print the error code (accessibility_denied,\n"
    "                               infloww_not_frontmost, infloww_empty_snapshot,\n"
    "                               infloww_no_fan_line, osascript_...) on stderr, exit status 1\n"
    "  pick [--exclude TEXT]... [FILE]\n"
    "                               pick the fan's last line from a saved chat text (FILE, or\n"
    "                               standard input when FILE is absent or -); each --exclude\n"
    "                               names one of your own replies to pass over; prints the line,\n"
    "                               or nothing with exit status 1\n"
    "  check-accessibility          print true when System Events accepts parleybird's scripts\n"
    "                               (the Accessibility permission), false otherwise\n"
    "  --help                       show this text\n";

// Writes the UTF-8 bytes as they are, with no newline added and no conversion to the locale.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void print_line(std::FILE* stream, const QString& text) {
    print(stream, text + QLatin1Char('\n'));
}

// Prints the message and a hint to stderr and returns kUsageError, so callers can return its
// result directly.
int usage_error(const QString& message) {
    print_line(stderr, QStringLiteral("parleybird-cli: ") + message);
    print(stderr, QStringLiteral("run parleybird-cli --help for the commands\n"));
    return kUsageError;
}

// Exits 0 and prints nothing when the reader returns empty text, whatever the cause.
int probe() {
    pb::OsascriptRunner scripts;
    const QString text = pb::read_infloww_chat_text(scripts);
    if (!text.isEmpty()) {
        print_line(stdout, text);
    }
    return 0;
}

// The error is printed alone on stderr, so scripts can compare it with the codes listed in the
// usage text.
int fan_line() {
    pb::OsascriptRunner scripts;
    const pb::Result<QString> line = pb::read_infloww_fan_line(scripts, [] { return QStringList(); });
    if (!line.is_ok()) {
        print_line(stderr, line.error());
        return kFailed;
    }
    print_line(stdout, line.value());
    return 0;
}

int pick(const QStringList& arguments) {
    QStringList exclusions;
    QString path;
    // --exclude takes the next argument even when it starts with a dash, and a lone - counts as
    // the path; e.g. the arguments --exclude, "x y", - give exclusions ["x y"] and read stdin.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--exclude")) {
            if (i + 1 >= arguments.size()) {
                return usage_error(QStringLiteral("--exclude needs a text"));
            }
            exclusions.append(arguments.at(++i));
        } else if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            return usage_error(QStringLiteral("unknown option %1").arg(argument));
        } else if (!path.isEmpty()) {
            return usage_error(QStringLiteral("pick reads one file, got a second: %1").arg(argument));
        } else {
            path = argument;
        }
    }

    QFile file(path);
    const bool from_stdin = path.isEmpty() || path == QLatin1String("-");
    // An empty path or - opens the stdin handle, otherwise the named file; the failure message
    // names the path as given.
    if (!(from_stdin ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly))) {
        print_line(stderr, QStringLiteral("parleybird-cli: cannot read %1: %2").arg(path, file.errorString()));
        return kUsageError;
    }
    // Lossy decoding keeps invalid bytes from failing the pick.
    const QString snapshot = pb::decode_utf8_lossy(file.readAll());
    // The picker expects the reader's trimmed snapshot; a saved file may carry more.
    const std::optional<QString> line = pb::pick_last_fan_line(pb::trim_unicode(snapshot), exclusions);
    // No line picked: exit 1 with no output at all.
    if (!line) {
        return kFailed;
    }
    print_line(stdout, *line);
    return 0;
}

int check_accessibility() {
    pb::OsascriptRunner scripts;
    // Exits 0 either way; the answer appears only on stdout.
    print_line(stdout, pb::check_accessibility(scripts) ? QStringLiteral("true") : QStringLiteral("false"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    if (arguments.isEmpty()) {
        return usage_error(QStringLiteral("no command given"));
    }
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        print(stdout, QString::fromUtf8(kUsage));
        return 0;
    }
    // pick is the only command that takes arguments, so it is dispatched before the no-arguments
    // check.
    if (command == QLatin1String("pick")) {
        return pick(arguments);
    }
    // This check runs before the name is recognized, so frobnicate x gets the takes-no-arguments
    // error, not unknown command.
    if (!arguments.isEmpty()) {
        return usage_error(QStringLiteral("%1 takes no arguments").arg(command));
    }
    if (command == QLatin1String("probe")) {
        return probe();
    }
    if (command == QLatin1String("fan-line")) {
        return fan_line();
    }
    if (command == QLatin1String("check-accessibility")) {
        return check_accessibility();
    }
    return usage_error(QStringLiteral("unknown command %1").arg(command));
}
