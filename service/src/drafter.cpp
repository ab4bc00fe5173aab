/*
 * Always composes the offline draft first, so it is the result whenever no provider is configured
 * or the provider gives nothing usable. Otherwise the provider's replies pass through
 * usable_replies and are topped up to n with offline variants not already present. sources stays
 * parallel to the variants, marking each one as model or offline.
 */
#include "drafter.h"

#include "text.h"

#include <algorithm>

namespace pb::service {

std::string_view source_name(DraftSource source)
{
    return source == DraftSource::model ? "model" : "offline";
}

bool DraftResult::any_from_model() const
{
    return std::find(sources.begin(), sources.end(), DraftSource::model) != sources.end();
}

std::vector<std::string> usable_replies(const VoiceProfile& voice, const std::vector<std::string>& replies, int n)
{
    // Stops at n replies and skips any that are empty, use a banned word, exceed the voice's word
    // limit, or repeat an earlier kept reply.
    const std::size_t limit = reply_word_limit(voice);
    std::vector<std::string> out;
    for (const std::string& reply : replies) {
        if (static_cast<int>(out.size()) >= n)
            break;
        // Lower-casing and trimming come before the duplicate check, so with lower_case set "Hi "
        // and "hi" count as one reply.
        std::string text = trim(voice.lower_case ? to_lower_ascii(reply) : reply);
        if (text.empty() || uses_banned_word(voice, text) || word_count(text) > limit ||
            std::find(out.begin(), out.end(), text) != out.end())
            continue;
        out.push_back(std::move(text));
    }
    return out;
}

Drafter::Drafter(LogSink log) : log_(std::move(log)) {}

DraftResult Drafter::draft(const DraftRequest& request, const ProviderSettings& provider) const
{
    const Creator& creator = request.creator;
    const int n = request.n;
    const Draft offline = compose(creator, request.fan_message, n, request.fan);
    DraftResult result{offline, std::vector<DraftSource>(offline.variants.size(), DraftSource::offline)};
    if (!provider.configured())
        return result;

    const ProviderAnswer answer = ask_provider(provider, draft_prompt(request, offline));
    std::vector<std::string> replies =
        usable_replies(parse_voice(creator.voice_traits, creator.banned_words), answer.replies, n);
    if (replies.empty()) {
        // An empty error means the provider answered but every reply was filtered out.
        log_("provider failed, drafted offline: " + (answer.error.empty() ? std::string("no usable reply") : answer.error));
        return result;
    }
    std::vector<DraftSource> sources(replies.size(), DraftSource::model);
    // For example, with n = 3 and one model reply, up to two offline variants that differ from it
    // are appended.
    for (const std::string& text : offline.variants) {
        if (static_cast<int>(replies.size()) >= n)
            break;
        if (std::find(replies.begin(), replies.end(), text) == replies.end()) {
            replies.push_back(text);
            sources.push_back(DraftSource::offline);
        }
    }
    result.draft.variants = std::move(replies);
    result.sources = std::move(sources);
    return result;
}

}  // namespace pb::service
