#include "text.h"

namespace pb::service {
namespace {

bool is_word_byte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'' ||
           c >= 0x80;
}

bool is_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    }
    return true;
}

// The word of text at or after `at`, as written; empty past the last one. Phrases are
// matched word by word in place: the composer tries dozens of cues per message, and
// copying each into a list of words cost more than the match.
std::string_view next_word(std::string_view text, std::size_t& at)
{
    while (at < text.size() && !is_word_byte(static_cast<unsigned char>(text[at])))
        ++at;
    const std::size_t begin = at;
    while (at < text.size() && is_word_byte(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(begin, at - begin);
}

// Whether each word of `rest` (none is fine) comes from `next` in order.
template <typename NextWord>
bool rest_follows(std::string_view rest, NextWord next)
{
    std::size_t at = 0;
    for (std::string_view p = next_word(rest, at); !p.empty(); p = next_word(rest, at)) {
        if (!same_word(next(), p))
            return false;
    }
    return true;
}

// A phrase split once into its first word and the words after it: most tries fail on
// the first word, which then costs a length check instead of re-reading the phrase.
struct SplitPhrase {
    std::string_view first;
    std::string_view rest;
};

SplitPhrase split_phrase(std::string_view phrase)
{
    std::size_t at = 0;
    const std::string_view first = next_word(phrase, at);
    return {first, phrase.substr(at)};
}

}  // namespace

std::string to_lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower_ascii(c);
    return out;
}

std::string trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_space(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && is_space(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> split_list(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        std::string item = trim(text.substr(start, end - start));
        if (!item.empty())
            out.push_back(std::move(item));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::string_view w = next_word(text, at); !w.empty(); w = next_word(text, at))
        out.push_back(to_lower_ascii(w));
    return out;
}

std::size_t word_count(std::string_view text)
{
    std::size_t count = 0;
    std::size_t at = 0;
    while (!next_word(text, at).empty())
        ++count;
    return count;
}

bool contains_phrase(std::string_view text, std::string_view phrase)
{
    const SplitPhrase p = split_phrase(phrase);
    if (p.first.empty())
        return false;
    for (std::size_t at = 0;;) {
        const std::string_view word = next_word(text, at);
        if (word.empty())
            return false;
        std::size_t from = at;
        if (same_word(word, p.first) && rest_follows(p.rest, [&] { return next_word(text, from); }))
            return true;
    }
}

bool contains_phrase(const std::vector<std::string>& text_words, std::string_view phrase)
{
    const SplitPhrase p = split_phrase(phrase);
    if (p.first.empty())
        return false;
    for (std::size_t i = 0; i < text_words.size(); ++i) {
        std::size_t next = i + 1;
        const auto word = [&] { return next < text_words.size() ? std::string_view(text_words[next++]) : std::string_view(); };
        if (same_word(text_words[i], p.first) && rest_follows(p.rest, word))
            return true;
    }
    return false;
}

std::uint64_t stable_hash(std::string_view text, std::uint64_t seed)
{
    std::uint64_t h = seed;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace pb::service
