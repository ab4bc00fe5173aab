#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb::service {

// ASCII only: the composer's own texts are ASCII, and other scripts have no case rule
// a byte-wise pass could apply safely.
std::string to_lower_ascii(std::string_view text);
std::string trim(std::string_view text);
// Comma separated list, each entry trimmed, empty entries dropped.
std::vector<std::string> split_list(std::string_view text);
// Lower-cased runs of letters, digits and apostrophes; other bytes separate words, and
// bytes above 0x7F stay inside words so non-ASCII words survive whole.
std::vector<std::string> words(std::string_view text);
std::size_t word_count(std::string_view text);
// Whole-word (or whole-phrase) match without regard to ASCII case.
bool contains_phrase(std::string_view text, std::string_view phrase);
// The same on a text already split by words(), for matching many phrases against one text.
bool contains_phrase(const std::vector<std::string>& text_words, std::string_view phrase);
// Stable across runs and platforms (FNV-1a, 64 bit).
std::uint64_t stable_hash(std::string_view text, std::uint64_t seed = 1469598103934665603ULL);

}  // namespace pb::service
