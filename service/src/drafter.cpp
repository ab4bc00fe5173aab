#include "drafter.h"

#include <algorithm>

namespace pb::service {

Drafter::Drafter(const ProviderConfig& config, LogSink log) : config_(config), log_(std::move(log)) {}

DraftResult Drafter::draft(const DraftRequest& request) const
{
    const Creator& creator = request.creator;
    const int n = request.n;
    DraftResult result{compose(creator, request.fan_message, n, request.fan), "offline"};
    const ProviderSettings settings = config_.current();
    if (!settings.configured())
        return result;

    const ProviderAnswer answer = ask_provider(settings, request);
    const VoiceProfile voice = parse_voice(creator.voice_traits, creator.banned_words);
    std::vector<std::string> replies;
    for (const std::string& reply : answer.replies) {
        std::string finished = finish_reply(voice, reply);
        if (!finished.empty() && std::find(replies.begin(), replies.end(), finished) == replies.end() &&
            static_cast<int>(replies.size()) < n)
            replies.push_back(std::move(finished));
    }
    if (replies.empty()) {
        log_("provider failed, drafted offline: " + (answer.error.empty() ? std::string("no usable reply") : answer.error));
        return result;
    }
    for (const std::string& offline : result.draft.variants) {
        if (static_cast<int>(replies.size()) >= n)
            break;
        if (std::find(replies.begin(), replies.end(), offline) == replies.end())
            replies.push_back(offline);
    }
    result.draft.variants = std::move(replies);
    result.source = "provider";
    return result;
}

}  // namespace pb::service
