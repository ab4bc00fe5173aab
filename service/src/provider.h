#pragma once

#include "prompt.h"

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
    // From sending the request to the end of the answer (or the failure).
    int elapsed_ms = 0;
};

// True for http:// or https:// followed by a host.
bool valid_provider_url(std::string_view url);

// One POST {base_url}/chat/completions; never throws. The replies are the answer's content
// read as a JSON array of texts (or an object whose "replies" is one), a code fence around
// it allowed; any other content is a malformed answer.
ProviderAnswer ask_provider(const ProviderSettings& settings, const Prompt& prompt);

}  // namespace pb::service
