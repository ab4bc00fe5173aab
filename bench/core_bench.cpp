// Prints the cost of the picker on its worst case and the dispatcher's overhead per call.
#include "bridge/chat_reader.h"
#include "commands/dispatcher.h"
#include "common/text.h"
#include "live/live_state.h"

#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

using Seconds = std::chrono::duration<double>;

// The picker's goal: a 10 MB chat in 100 ms, whatever its lines.
constexpr double kGoalMsPerMegabyte = 10.0;

// One line of bench/run.sh's summary table, in the file PB_BENCH_GOALS names (see goals.mjs).
void report_goal(const char* figure, const char* measured, const char* goal, bool met) {
    const char* path = std::getenv("PB_BENCH_GOALS");
    if (path == nullptr) return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%s\t%s\t%s\n", figure, measured, goal, met ? "met" : "not met");
        std::fclose(file);
    }
}

// Best of several rounds: the figure least disturbed by other work on the machine.
double best_seconds(int rounds, const std::function<void()>& work) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

QString random_text(std::mt19937& random, const QString& alphabet, int length) {
    QString text;
    for (int i = 0; i < length; ++i) {
        text.append(alphabet.at(static_cast<qsizetype>(random() % alphabet.size())));
    }
    return text;
}

// Letters that spell no blocklist entry, with capitals and a few non-ASCII letters so the
// lower-casing does real work.
const QString kLetters = QStringLiteral("bcdghjkmqrwxyzBCDGHJKMQRWXYZ\u00e9\u00df\u044f");
const QString kDigits = QStringLiteral("0123456789:.,-/");

// Each shape makes lines that every test but one lets through, so the picker pays for
// all the others on every line and still skips it.
struct LineShape {
    const char* label;
    std::function<QString(std::mt19937&)> make;
};

const LineShape kShapes[] = {
    {"skipped by the last blocklist entry", [](std::mt19937& random) {
         // Short enough (under 7 + 12 bytes) that "creator" disqualifies it, after the
         // other 57 entries were tried.
         return random_text(random, kLetters, 1 + static_cast<int>(random() % 3))
             + (random() % 2 ? QStringLiteral(" Creator ") : QStringLiteral(" creator "))
             + random_text(random, QStringLiteral("0123456789"), 1 + static_cast<int>(random() % 2));
     }},
    {"letters, no space", [](std::mt19937& random) {
         return random_text(random, kLetters, 3 + static_cast<int>(random() % 38));
     }},
    {"spaces, no letter", [](std::mt19937& random) {
         return random_text(random, kDigits, 2) + u' ' + random_text(random, kDigits, 1 + static_cast<int>(random() % 30));
     }},
};

QString make_snapshot(const LineShape& shape, qsizetype target_bytes, qsizetype& line_count) {
    std::mt19937 random(7);
    QString snapshot;
    qsizetype bytes = 0;
    line_count = 0;
    while (bytes < target_bytes) {
        const QString line = shape.make(random);
        snapshot.append(line);
        snapshot.append(u'\n');
        bytes += pb::utf8_length(line) + 1;
        ++line_count;
    }
    return snapshot;
}

void bench_picker() {
    QStringList exclusions;
    for (int i = 0; i < pb::LiveState::kMaxRecentSelfReplies; ++i) {
        exclusions.append(QStringLiteral("a reply the user pasted earlier, number %1").arg(i));
    }
    std::printf("pick_last_fan_line, every line skipped (8 recent replies excluded):\n");
    double worst_ms_per_megabyte = 0;
    const char* worst_shape = "";
    for (const LineShape& shape : kShapes) {
        qsizetype lines = 0;
        const QString snapshot = make_snapshot(shape, 8 * 1024 * 1024, lines);
        const double megabytes = static_cast<double>(pb::utf8_length(snapshot)) / (1024.0 * 1024.0);
        bool found = false;
        const double seconds =
            best_seconds(5, [&] { found = pb::pick_last_fan_line(snapshot, exclusions).has_value(); });
        std::printf("  %-36s %8lld lines, %.1f MB: %7.1f ns per line, %6.1f ms per MB%s\n", shape.label,
                    static_cast<long long>(lines), megabytes, seconds * 1e9 / static_cast<double>(lines),
                    seconds * 1e3 / megabytes, found ? "  (UNEXPECTED: a line was picked)" : "");
        if (seconds * 1e3 / megabytes > worst_ms_per_megabyte) {
            worst_ms_per_megabyte = seconds * 1e3 / megabytes;
            worst_shape = shape.label;
        }
    }
    char measured[160];
    std::snprintf(measured, sizeof measured, "%.1f ms per MB (%s)", worst_ms_per_megabyte, worst_shape);
    report_goal("picker, worst case", measured, "<= 10 ms per MB", worst_ms_per_megabyte <= kGoalMsPerMegabyte);
}

void bench_dispatch_call(const pb::Dispatcher& dispatcher, const char* label, const QString& name,
                         const QJsonObject& arguments) {
    constexpr int kCalls = 200000;
    const double seconds = best_seconds(5, [&] {
        for (int i = 0; i < kCalls; ++i) {
            dispatcher.dispatch(name, arguments);
        }
    });
    std::printf("  %-40s %.0f ns per call\n", label, seconds * 1e9 / kCalls);
}

void bench_dispatcher() {
    // These calls touch only the live state, so no application, runner or opener is needed.
    pb::CoreContext context;
    context.live = std::make_shared<pb::LiveState>();
    const pb::Dispatcher dispatcher(context);
    std::printf("dispatcher overhead:\n");
    bench_dispatch_call(dispatcher, "get_live_mode", QStringLiteral("get_live_mode"), {});
    bench_dispatch_call(dispatcher, "note_self_reply {text}", QStringLiteral("note_self_reply"),
                        QJsonObject{{QStringLiteral("text"), QStringLiteral("see you tonight then")}});
    bench_dispatch_call(dispatcher, "paste_text without alsoSend (rejected)", QStringLiteral("paste_text"),
                        QJsonObject{{QStringLiteral("text"), QStringLiteral("hi")}});
    bench_dispatch_call(dispatcher, "unknown command (rejected)", QStringLiteral("no_such_command"), {});
}

}  // namespace

int main() {
    bench_picker();
    bench_dispatcher();
    return 0;
}
