#include "bridge/label_matcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace pb {
namespace {

int longest_label_in(const LabelMatcher& matcher, const QString& text) {
    LabelMatcher::State state = LabelMatcher::kStart;
    int longest = 0;
    for (const QChar c : text) {
        state = matcher.next(state, c.unicode());
        longest = std::max(longest, matcher.longest_label(state));
    }
    return longest;
}

TEST(LabelMatcher, FindsTheLongestLabelAnywhereInTheText) {
    const std::vector<QString> labels = {"abcd", "bc", "bcde", "c", "xyz", "a b"};
    const LabelMatcher matcher(labels);
    struct Case {
        QString text;
        int longest;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"qqq", 0},
        {"c", 1},
        {"abc", 2},        // "bc" is reached through the fallback of the failed "abcd"
        {"abcde", 4},      // "abcd" and "bcde" overlap
        {"abcxabcd", 4},
        {"xxyz", 3},       // the partial "x" restarts inside a match
        {"xy\u00e9z", 0},  // a code point beyond ASCII breaks every partial match
        {"a  b", 0},
        {"za bz", 3},
        {"ABCD", 0},       // the matcher compares exactly; lower-casing is the caller's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(longest_label_in(matcher, c.text), c.longest) << c.text.toStdString();
    }
}

TEST(LabelMatcher, RefusesLabelsItCannotMatch) {
    const std::vector<QString> empty = {""};
    EXPECT_THROW(LabelMatcher{empty}, std::invalid_argument);
    const std::vector<QString> accented = {"caf\u00e9"};
    EXPECT_THROW(LabelMatcher{accented}, std::invalid_argument);
}

}  // namespace
}  // namespace pb
