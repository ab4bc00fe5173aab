#include "bridge/chat_reader.h"

#include "bridge/label_matcher.h"
#include "common/text.h"

#include <QStringView>

#include <algorithm>

namespace pb {

namespace {

constexpr qsizetype kMinLineBytes = 3;
constexpr qsizetype kMaxLineBytes = 800;
// A label inside a line only disqualifies it when the line is not much longer than the
// label: "5 minutes ago" is a timestamp, "long time ago my friend" is a message. A line
// equal to a label is the shortest case of this.
constexpr qsizetype kLabelSlackBytes = 12;

const LabelMatcher& blocklist_matcher() {
    static const LabelMatcher matcher(FAN_LINE_BLOCKLIST);
    return matcher;
}

// What the tests ask of one trimmed line, gathered in one pass over its code points that
// lower-cases each as it goes, so no line is copied.
struct LineFacts {
    qsizetype bytes = 0;
    qsizetype lowered_bytes = 0;
    int longest_label = 0;  // bytes of the longest blocklist entry in the lower-cased line
    bool space = false;
    bool alphabetic = false;
};

LineFacts examine(QStringView line, const LabelMatcher& labels) {
    LineFacts facts;
    LabelMatcher::State state = LabelMatcher::kStart;
    const auto feed_lowered = [&](char32_t c) {
        facts.lowered_bytes += utf8_size(c);
        state = labels.next(state, c);
        facts.longest_label = std::max(facts.longest_label, labels.longest_label(state));
    };
    visit_code_points(line, [&](char32_t c) {
        facts.bytes += utf8_size(c);
        facts.space = facts.space || c == U' ';
        if (!facts.alphabetic) {
            facts.alphabetic = c < 0x80 ? ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') : is_unicode_alphabetic(c);
        }
        const LowerCase lowered = lower_case(c);
        feed_lowered(lowered.first);
        if (lowered.second != 0) feed_lowered(lowered.second);
        // Past the limit the line is skipped whatever the rest holds.
        return facts.bytes <= kMaxLineBytes;
    });
    return facts;
}

// The tests of the line's length, the exclusion set, the blocklist, the space and the
// letter; each only ever skips a line, so their order changes nothing.
bool is_fan_line(QStringView line, const QStringList& exclusions) {
    const LineFacts facts = examine(line, blocklist_matcher());
    if (facts.bytes < kMinLineBytes || facts.bytes > kMaxLineBytes || !facts.space || !facts.alphabetic) {
        return false;
    }
    if (facts.longest_label > 0 && facts.lowered_bytes < facts.longest_label + kLabelSlackBytes) {
        return false;
    }
    return std::none_of(exclusions.begin(), exclusions.end(),
                        [line](const QString& exclusion) { return QStringView(exclusion) == line; });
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
        const QStringView line = trim_unicode(raw);
        if (is_fan_line(line, exclusions)) {
            winner = line.toString();
        }
        return winner.has_value();
    });
    return winner;
}

}  // namespace pb
