#include "bridge/chat_reader.h"

#include "common/text.h"

#include <QStringView>

#include <algorithm>
#include <vector>

namespace pb {

namespace {

constexpr qsizetype kMinLineBytes = 3;
constexpr qsizetype kMaxLineBytes = 800;
// A label inside a line only disqualifies it when the line is not much longer than the
// label: "5 minutes ago" is a timestamp, "long time ago my friend" is a message. A line
// equal to a label is the shortest case of this.
constexpr qsizetype kLabelSlackBytes = 12;

struct BlockEntry {
    QString text;
    qsizetype bytes;
};

const std::vector<BlockEntry>& block_entries() {
    static const std::vector<BlockEntry> entries = [] {
        std::vector<BlockEntry> out;
        for (const QString& entry : FAN_LINE_BLOCKLIST) {
            out.push_back({entry, utf8_length(entry)});
        }
        return out;
    }();
    return entries;
}

bool looks_like_label(const QString& lowered, qsizetype lowered_bytes) {
    for (const BlockEntry& entry : block_entries()) {
        if (lowered_bytes < entry.bytes + kLabelSlackBytes && lowered.contains(entry.text)) {
            return true;
        }
    }
    return false;
}

// Every test only ever skips a line, so their order changes nothing but the cost: the
// cheap ones run first and the label scan, the dearest, last.
bool is_fan_line(const QString& line, const QStringList& exclusions) {
    const qsizetype bytes = utf8_length(line);
    if (bytes < kMinLineBytes || bytes > kMaxLineBytes) {
        return false;
    }
    if (!line.contains(QLatin1Char(' '))) {
        return false;
    }
    if (exclusions.contains(line, Qt::CaseSensitive)) {
        return false;
    }
    if (!contains_alphabetic(line)) {
        return false;
    }
    const QString lowered = line.toLower();
    return !looks_like_label(lowered, utf8_length(lowered));
}

// Calls `visit` with each line from the last to the first until it answers true.
template <class Visit>
void visit_lines_from_end(const QString& snapshot, Visit visit) {
    if (snapshot.isEmpty()) {
        return;
    }
    const bool final_feed = snapshot.endsWith(QLatin1Char('\n'));
    qsizetype line_end = final_feed ? snapshot.size() - 1 : snapshot.size();
    bool terminated = final_feed;
    while (true) {
        // lastIndexOf treats a negative start as "from the end", so position 0 is special.
        const qsizetype feed = line_end == 0 ? -1 : snapshot.lastIndexOf(QLatin1Char('\n'), line_end - 1);
        const qsizetype line_start = feed + 1;
        qsizetype content_end = line_end;
        if (terminated && content_end > line_start && snapshot.at(content_end - 1) == QLatin1Char('\r')) {
            --content_end;
        }
        if (visit(QStringView(snapshot).sliced(line_start, content_end - line_start)) || feed < 0) {
            return;
        }
        line_end = feed;
        terminated = true;
    }
}

}  // namespace

QStringList split_snapshot_lines(const QString& snapshot) {
    QStringList lines;
    visit_lines_from_end(snapshot, [&](QStringView line) {
        lines.append(line.toString());
        return false;
    });
    std::reverse(lines.begin(), lines.end());
    return lines;
}

std::optional<QString> pick_last_fan_line(const QString& snapshot, const QStringList& exclusions) {
    std::optional<QString> winner;
    visit_lines_from_end(snapshot, [&](QStringView raw) {
        const QString line = trim_unicode(raw.toString());
        if (is_fan_line(line, exclusions)) {
            winner = line;
        }
        return winner.has_value();
    });
    return winner;
}

}  // namespace pb
