#include "bridge/label_matcher.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>

namespace pb {

LabelMatcher::LabelMatcher(std::span<const QString> labels) {
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > std::numeric_limits<std::uint8_t>::max()) {
            throw std::invalid_argument("a label must hold 1 to 255 characters");
        }
        for (const QChar c : label) {
            if (c.unicode() >= 0x80) throw std::invalid_argument("a label must be ASCII");
            if (classes_[c.unicode()] == 0) classes_[c.unicode()] = static_cast<std::uint8_t>(class_count_++);
        }
    }

    // The trie: a missing step is kStart until the automaton is completed below.
    steps_.assign(static_cast<std::size_t>(class_count_), kStart);
    longest_.assign(1, 0);
    for (const QString& label : labels) {
        State state = kStart;
        for (const QChar c : label) {
            State& step = steps_[state * class_count_ + classes_[c.unicode()]];
            if (step == kStart) {
                if (longest_.size() > std::numeric_limits<State>::max()) throw std::length_error("too many labels");
                step = static_cast<State>(longest_.size());
                steps_.resize(steps_.size() + static_cast<std::size_t>(class_count_), kStart);
                longest_.push_back(0);
            }
            state = steps_[state * class_count_ + classes_[c.unicode()]];
        }
        longest_[state] = std::max<std::uint8_t>(longest_[state], static_cast<std::uint8_t>(label.size()));
    }

    // Breadth first, so that a state's fallback (the state of its longest proper suffix that
    // is also a trie path) is complete before the state itself: a missing step takes the
    // fallback's step, and a state also ends every label its fallback ends.
    std::vector<State> fallback(longest_.size(), kStart);
    std::deque<State> queue;
    for (int column = 0; column < class_count_; ++column) {
        if (const State child = steps_[column]; child != kStart) queue.push_back(child);
    }
    while (!queue.empty()) {
        const State state = queue.front();
        queue.pop_front();
        longest_[state] = std::max(longest_[state], longest_[fallback[state]]);
        for (int column = 0; column < class_count_; ++column) {
            State& step = steps_[state * class_count_ + column];
            const State via_fallback = steps_[fallback[state] * class_count_ + column];
            if (step == kStart) {
                step = via_fallback;
            } else {
                fallback[step] = via_fallback;
                queue.push_back(step);
            }
        }
    }
}

}  // namespace pb
