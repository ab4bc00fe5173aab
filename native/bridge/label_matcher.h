#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace pb {

// Finds which of a fixed set of ASCII labels occur in a text, in one pass over the text's
// code points and without allocating: an Aho-Corasick automaton whose states remember the
// longest label that ends where they are reached. The picker asks it about every line of a
// chat, so a line costs one table step per code point however many labels there are.
class LabelMatcher {
public:
    using State = std::uint16_t;
    static constexpr State kStart = 0;

    // Every label must be non-empty ASCII.
    explicit LabelMatcher(std::span<const QString> labels);

    State next(State state, char32_t c) const {
        // No label holds anything but ASCII, so any other code point ends every partial match.
        return c < 0x80 ? steps_[state * class_count_ + classes_[c]] : kStart;
    }
    // Length of the longest label that ends at this state, 0 when none does.
    int longest_label(State state) const { return longest_[state]; }

private:
    std::uint8_t classes_[0x80] = {};  // ASCII code -> column; 0 for codes no label uses
    int class_count_ = 1;
    std::vector<State> steps_;         // state * class_count_ + column -> next state
    std::vector<std::uint8_t> longest_;
};

}  // namespace pb
