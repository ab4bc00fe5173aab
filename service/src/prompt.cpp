/*
 * Builds the chat-completions prompt for drafting a reply to a fan. draft_prompt puts everything
 * the service knows into one system text: the creator profile, the parsed voice rules, example
 * replies, the fan's tier and guidance for the offline composer's intent. The fan's own text stays
 * apart as the user message. Each helper returns a fragment that starts with a space or a newline,
 * or returns an empty string, so the fragments join in order without extra separators.
 */
#include "prompt.h"

#include <nlohmann/json.hpp>

namespace pb::service {
namespace {

// Without a length in the voice, "short" still has to mean something checkable.
constexpr std::size_t default_word_limit = 40;

// JSON string encoding keeps quotes and newlines inside one example on one line. The -1 indent
// makes it compact, ensure_ascii=false leaves non-ASCII text as it is, and
// error_handler_t::replace substitutes invalid UTF-8 instead of throwing.
std::string quoted(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Joins the items with ", ", and an empty vector gives an empty string. The separator test looks
// at the text built so far, so an empty first item is swallowed: {"", "a"} gives "a".
std::string list_of(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

std::string voice_rules(const VoiceProfile& voice)
{
    std::string out;
    if (voice.lower_case)
        out += " Write in lower case only.";
    if (!voice.pet_names.empty())
        out += " Pet names she uses: " + list_of(voice.pet_names) + ".";
    // A length sentence is written only for a min-and-max or a min-only voice. A max-only voice
    // gets none here; its bound reaches the model through reply_word_limit in the closing
    // instruction.
    if (voice.min_words > 0 && voice.max_words > 0)
        out += " Each reply " + std::to_string(voice.min_words) + " to " + std::to_string(voice.max_words) + " words.";
    else if (voice.min_words > 0)
        out += " Each reply at least " + std::to_string(voice.min_words) + " words.";
    return out;
}

std::string examples(const char* heading, const std::vector<std::string>& replies)
{
    // No replies means no heading either, so the prompt never ends a section with a bare title.
    if (replies.empty())
        return "";
    std::string out = std::string("\n") + heading;
    for (const std::string& reply : replies)
        out += "\n- " + quoted(reply);
    return out;
}

std::string fan_line(const Fan& fan)
{
    // The tier text comes from fan_tier, and any tier other than whale, warm or regular reads as
    // "a new fan". A count of 1 gives "1 message so far", and 3 gives "3 messages".
    const std::string tier = fan_tier(fan);
    std::string kind = "a new fan";
    if (tier == "whale")
        kind = "a big spender who has asked for paid content several times";
    else if (tier == "warm")
        kind = "a fan who has asked for paid content before";
    else if (tier == "regular")
        kind = "a regular";
    return "\nThe fan: " + kind + " (tier " + tier + "), " + std::to_string(fan.message_count) +
           (fan.message_count == 1 ? " message" : " messages") + " so far, this one included.";
}

std::string intent_guidance(const Draft& offline)
{
    // Each text continues the sentence "The fan's message ", so it begins with a verb phrase. For
    // paid_content, the composer's ppv hint decides between offering the suggested item and
    // holding back with its reason.
    switch (offline.intent) {
    case Intent::contact_request:
        return "asks for contact details off the platform. Decline kindly: never give a phone number, e-mail, "
               "social media handle or another app; keep the chat here.";
    case Intent::meet_request:
        return "asks to meet in person. Deflect warmly and keep it online: never agree to meet, never suggest a "
               "time or a place.";
    case Intent::sensitive:
        return "asks for personal details. Share nothing real (name, address, city); stay warm and change the "
               "subject.";
    case Intent::paid_content:
        if (offline.ppv.recommended)
            return "asks for content. Offer it as paid content, never for free (suggested: " +
                   offline.ppv.suggested_label + "; " + offline.ppv.reason + ").";
        return "asks for content, but " + offline.ppv.reason + ": do not offer paid content yet, keep chatting.";
    case Intent::goodbye: return "says goodbye. Say goodbye warmly and invite them back.";
    case Intent::question: return "asks a question. Answer it playfully in character, without real personal details.";
    case Intent::compliment: return "pays a compliment. Thank them warmly.";
    case Intent::greeting: return "says hello. Greet them warmly.";
    case Intent::chat: return "small talk. Keep the conversation going.";
    }
    // Reached only by an intent value outside the listed enumerators; it falls back to the chat
    // guidance.
    return "small talk. Keep the conversation going.";
}

}  // namespace

std::size_t reply_word_limit(const VoiceProfile& voice)
{
    // A quarter over the voice's own bound: models rarely count words exactly.
    return voice.max_words > 0 ? voice.max_words + voice.max_words / 4 : default_word_limit;
}

Prompt draft_prompt(const DraftRequest& request, const Draft& offline)
{
    const Creator& c = request.creator;
    // Banned words are parsed together with the voice traits, and voice.banned is the list that
    // reaches the prompt.
    const VoiceProfile voice = parse_voice(c.voice_traits, c.banned_words);
    const std::string n = std::to_string(request.n);
    std::string p = "You write replies to a fan's direct message on a creator subscription platform, as the creator " +
                    c.name + ".";
    if (!c.niche.empty())
        p += " Niche: " + c.niche + ".";
    if (!c.voice_traits.empty())
        p += "\nVoice: " + c.voice_traits + ".";
    p += voice_rules(voice);
    if (!voice.banned.empty())
        p += "\nNever use these words: " + list_of(voice.banned) + ".";
    if (!c.notes.empty())
        p += "\nThe creator's notes: " + c.notes;
    p += examples("Replies the chatter wrote herself, the best guide to the voice:", request.own_replies);
    p += examples("Drafts the chatter picked and sent:", request.picked_replies);
    p += fan_line(request.fan);
    p += "\nThe fan's message " + intent_guidance(offline);
    // The same n appears in the instruction text and in the returned Prompt, so the requested
    // count and the count the caller expects agree.
    p += "\nWrite exactly " + n + " different short replies in her voice, each at most " +
         std::to_string(reply_word_limit(voice)) + " words and ending with a question back. Answer with a JSON array of " +
         n + " strings and nothing else.";
    // The fan's message goes only into the user message and is never spliced into the system text.
    return {p, std::string(request.fan_message), request.n};
}

}  // namespace pb::service
