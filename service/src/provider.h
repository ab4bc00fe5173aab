#pragma once

#include "store.h"

#include <string>
#include <string_view>
#include <vector>

namespace pb::service {

// An OpenAI-compatible chat-completions endpoint, set by the operator.
struct ProviderSettings {
    std::string base_url;  // e.g. https://api.openai.com/v1
    std::string model;
    std::string api_key;   // may be empty for local endpoints
    int timeout_ms = 8000;

    bool configured() const { return !base_url.empty() && !model.empty(); }
};

struct ProviderAnswer {
    std::vector<std::string> replies;
    std::string error;  // why nothing usable came back; empty on success
};

// True for http:// or https:// followed by a host.
bool valid_provider_url(std::string_view url);

// What a draft is asked for. own_replies: replies the chatter wrote instead of a draft,
// shown to the provider as examples of the voice.
struct DraftRequest {
    const Creator& creator;
    std::string_view fan_message;
    int n = 3;
    Fan fan;  // with this message counted
    std::vector<std::string> own_replies;
};

// One POST {base_url}/chat/completions; never throws.
ProviderAnswer ask_provider(const ProviderSettings& settings, const DraftRequest& request);

}  // namespace pb::service
