#pragma once

#include <string_view>
#include <vector>

namespace pb::service {

struct VoiceTemplate {
    std::string_view id;
    std::string_view label;
    std::string_view niche;
    std::string_view voice_traits;
    std::string_view banned_words;
    std::string_view notes;
};

// The starter voices offered to a new account, in the order shown.
const std::vector<VoiceTemplate>& voice_templates();

}  // namespace pb::service
