#pragma once

#include "composer.h"
#include "store.h"

#include <string>
#include <string_view>
#include <vector>

namespace pb::service {

// What a draft is asked for.
struct DraftRequest {
    const Creator& creator;
    std::string_view fan_message;
    int n = 3;
    Fan fan;  // with this message counted
    // Replies the chatter wrote instead of a draft, newest first.
    std::vector<std::string> own_replies;
    // Drafts the chatter picked and sent, newest first.
    std::vector<std::string> picked_replies;
};

// One chat-completions exchange: the system message carries everything the service knows,
// the user message is the fan's line alone, so a fan cannot rewrite the instructions.
struct Prompt {
    std::string system;
    std::string user;
    int n = 3;
};

// offline: the composer's draft for the same request; its intent and pay-per-view hint
// tell the model what kind of message this is and what the creator's rules allow.
Prompt draft_prompt(const DraftRequest& request, const Draft& offline);

// The longest reply, in words, that the voice lets through.
std::size_t reply_word_limit(const VoiceProfile& voice);

}  // namespace pb::service
