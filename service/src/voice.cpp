/*
 * Turns a creator's free-text voice traits and banned-word list into a VoiceProfile, reading
 * lowercase style, pet names, emojis and word-length bounds by whole-word phrase matching. The
 * banned list filters pet names while parsing, and uses_banned_word and remove_banned_words apply
 * the same list to draft text.
 */
#include "voice.h"

#include "text.h"

#include <algorithm>
#include <regex>

namespace pb::service {
namespace {

// Any of these is taken as a pet name wherever it appears in the traits, even without "calls him".
constexpr std::string_view known_pet_names[] = {"babe",  "baby",   "hun",        "honey", "love",
                                                "sweetie", "darling", "sweetheart", "cutie", "handsome"};
constexpr std::string_view default_pet_names[] = {"babe", "baby", "love"};
// Added only when the traits mention emojis and do not rule them out.
constexpr std::string_view default_emojis[] = {"😘", "💕", "🥰"};

bool mentions_any(std::string_view traits, std::initializer_list<std::string_view> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](std::string_view p) { return contains_phrase(traits, p); });
}

void add_unique(std::vector<std::string>& list, const std::string& item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

std::vector<std::string> pet_names_in(std::string_view traits)
{
    std::vector<std::string> found;
    // A stated refusal wins over any pet name named elsewhere in the traits.
    if (mentions_any(traits, {"no pet names", "no pet name"}))
        return found;
    // "calls him babe", "calls you honey": the word after is the creator's own pet name.
    const std::vector<std::string> w = words(traits);
    // i + 2 < size keeps w[i + 2] in range on short lists; "calls him champ" yields "champ" even
    // though it is not a known name.
    for (std::size_t i = 0; i + 2 < w.size(); ++i) {
        if (w[i] == "calls" && (w[i + 1] == "him" || w[i + 1] == "you" || w[i + 1] == "them"))
            add_unique(found, w[i + 2]);
    }
    for (const std::string& word : w) {
        if (std::find(std::begin(known_pet_names), std::end(known_pet_names), word) != std::end(known_pet_names))
            add_unique(found, word);
    }
    // The defaults apply only when pet names are asked for but none is named.
    if (found.empty() && mentions_any(traits, {"pet names", "pet name"})) {
        for (std::string_view name : default_pet_names)
            found.emplace_back(name);
    }
    return found;
}

void read_length(std::string_view traits, VoiceProfile& voice)
{
    // Accepts a hyphen, an en dash or "to" between the bounds; at most three digits each keeps
    // stoul in range.
    static const std::regex range(R"((\d{1,3})\s*(?:-|–|to)\s*(\d{1,3})\s*words)", std::regex::icase);
    static const std::regex under(R"((?:under|max|at most|up to)\s*(\d{1,3})\s*words)", std::regex::icase);
    const std::string text(traits);
    std::smatch m;
    // Only the first matching rule applies: a range, then an upper bound, then vague words, where
    // "short" gives a 12-word maximum; fields not set keep VoiceProfile's defaults.
    if (std::regex_search(text, m, range)) {
        voice.min_words = std::stoul(m[1].str());
        // The maximum is raised to the minimum, so "20-10 words" gives 20 to 20.
        voice.max_words = std::max(voice.min_words, static_cast<std::size_t>(std::stoul(m[2].str())));
    } else if (std::regex_search(text, m, under)) {
        voice.max_words = std::stoul(m[1].str());
    } else if (mentions_any(traits, {"short", "brief", "concise"})) {
        voice.max_words = 12;
    } else if (mentions_any(traits, {"long", "detailed", "chatty"})) {
        voice.min_words = 14;
    }
}

}  // namespace

VoiceProfile parse_voice(std::string_view voice_traits, std::string_view banned_words)
{
    VoiceProfile voice;
    voice.banned = split_list(banned_words);
    voice.lower_case = mentions_any(voice_traits, {"lowercase", "lower case", "lower-case", "all lower", "no caps",
                                                   "no capitals"});
    for (const std::string& name : pet_names_in(voice_traits)) {
        // Relies on voice.banned being filled first, so a banned pet name is never offered.
        if (!uses_banned_word(voice, name))
            voice.pet_names.push_back(name);
    }
    // Both forms are tried because matching is whole-word: "emoji" does not match "emojis".
    if (contains_phrase(voice_traits, "emoji") || contains_phrase(voice_traits, "emojis")) {
        if (!mentions_any(voice_traits, {"no emoji", "no emojis", "never emoji", "never emojis"})) {
            for (std::string_view e : default_emojis)
                voice.emojis.emplace_back(e);
        }
    }
    read_length(voice_traits, voice);
    return voice;
}

bool uses_banned_word(const VoiceProfile& voice, std::string_view text)
{
    return std::any_of(voice.banned.begin(), voice.banned.end(),
                       [&](const std::string& b) { return contains_phrase(text, b); });
}

std::string remove_banned_words(const VoiceProfile& voice, std::string_view text)
{
    // Banned phrases are flattened into single lower-cased words, so a phrase of several words
    // drops every token holding any one of them.
    std::vector<std::string> banned_words;
    for (const std::string& phrase : voice.banned) {
        for (std::string& w : words(phrase))
            banned_words.push_back(std::move(w));
    }
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tokens split on single spaces only; empty tokens from runs of spaces are skipped and
        // kept tokens are rejoined by one space. Example: "hi babe, ok" with "babe" banned drops
        // "babe," and gives "hi ok".
        const std::size_t space = text.find(' ', i);
        const std::size_t end = space == std::string_view::npos ? text.size() : space;
        const std::string_view token = text.substr(i, end - i);
        const std::vector<std::string> token_words = words(token);
        const bool drop = std::any_of(token_words.begin(), token_words.end(), [&](const std::string& w) {
            return std::find(banned_words.begin(), banned_words.end(), w) != banned_words.end();
        });
        if (!drop && !token.empty()) {
            if (!out.empty())
                out += ' ';
            out += token;
        }
        // Past the last space, end + 1 goes beyond the text and ends the loop.
        i = end + 1;
    }
    return out;
}

}  // namespace pb::service
