#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pb::service {

// What the composer takes from a creator's free-text voice traits and banned words.
struct VoiceProfile {
    bool lower_case = false;
    std::vector<std::string> pet_names;
    std::vector<std::string> emojis;
    std::size_t min_words = 0;
    std::size_t max_words = 0;  // 0: no upper bound
    std::vector<std::string> banned;
};

VoiceProfile parse_voice(std::string_view voice_traits, std::string_view banned_words);

bool uses_banned_word(const VoiceProfile& voice, std::string_view text);

// Last resort after composing: drops every word that belongs to a banned phrase.
std::string remove_banned_words(const VoiceProfile& voice, std::string_view text);

}  // namespace pb::service
