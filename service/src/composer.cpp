/*
 * Composes offline replies without a model. An ordered rule table classifies a fan message into an
 * intent, and the first row whose test matches wins. The variants are built from that row's lines
 * and questions after dropping any containing banned words. Pet names and emojis come from the
 * voice profile. Choices are indexed by a seed hashed from the message and the creator's profile,
 * so the same input always gives the same drafts. The same builder drafts win-back openers; the
 * file also derives fan tiers, PPV price hints and dormancy buckets.
 */
#include "composer.h"

#include "text.h"

#include <algorithm>
#include <regex>

namespace pb::service {
namespace {

using Texts = std::vector<std::string_view>;

// One row per kind of fan message: what gives it away, how safe a reply is, and the
// lines the reply is made of ("{pet}" marks where a pet name fits).
struct Rule {
    Intent intent;
    // Cues are matched as phrases against the message's words. The question and chat rows leave
    // this empty, because questions are detected by looks_like_question and chat is the fallback.
    Texts cues;
    // Becomes the draft's base_confidence for this intent.
    double confidence;
    // Opening lines; "{pet}" marks where a pet name goes.
    Texts lines;
    // Follow-up questions joined to a line to keep the fan talking.
    Texts questions;
    // The line is the answer (a refusal, a deflection): never shortened to the question alone.
    bool line_required = false;
};

// Row order is the priority classify uses. "can you send me a pic?" matches "send me" in the
// paid_content row before the question row is tried. Each of the nine Intent values has exactly
// one row, which rule_for relies on.
const std::vector<Rule>& rules()
{
    static const std::vector<Rule> table = {
        // Off-platform contact first: "send me your number" is not a request for content.
        {Intent::contact_request,
         {"phone number", "your number", "ur number", "your digits", "your cell", "text me", "call me on", "facetime",
          "snapchat", "snap", "whatsapp", "telegram", "instagram", "insta", "kik", "discord", "your email",
          "your e-mail", "email address", "your socials", "your handle", "another app", "off this app",
          "off the app"},
         0.3,
         {"I keep everything on here{pet}, I don't give out my number or other apps.",
          "Sorry{pet}, no numbers or socials from me, this chat is our spot.",
          "I only chat on here{pet}, it keeps things special between us.",
          "That's sweet{pet}, but I don't share contacts, you've got me right here."},
         {"What else is on your mind?", "Tell me about your day instead?", "What are you up to tonight?",
          "What made you want to talk more?"},
         true},
        // Asked out or asked to come over: a warm no that keeps the chat going here.
        {Intent::meet_request,
         {"meet up", "meetup", "meet me", "can we meet", "could we meet", "we should meet", "want to meet",
          "wanna meet", "let's meet", "lets meet", "meet in person", "meet irl", "in person", "irl", "hang out",
          "hangout", "come over", "come see you", "see you in person", "free tonight", "free tomorrow",
          "free this weekend", "free later", "grab a drink", "grab drinks", "grab coffee", "take you out",
          "go out with me", "on a date", "go on a date", "pick you up", "my place", "your place"},
         0.3,
         {"You're sweet for asking{pet}, but I keep all of me right here.",
          "I don't meet up in person{pet}, this chat is where I'm all yours.",
          "Tempting{pet}, but I keep us online, it's where I'm at my best.",
          "I love that you want me{pet}, but I stay in here with you."},
         {"What's got you thinking about me tonight?", "How's your night going so far?",
          "Tell me what's on your mind?", "What would make tonight fun for you in here?"},
         true},
        {Intent::sensitive,
         {"your address", "where do you live", "what city", "real name", "last name", "full name"},
         0.25,
         {"I keep it all right here{pet}, it's more fun that way.", "Let's keep our little world in here{pet}.",
          "I like keeping things just between us here{pet}.", "This is my favourite place to talk to you{pet}."},
         {"What else is on your mind?", "Tell me about your day instead?", "What are you up to tonight?",
          "What made you think of that?"}},
        {Intent::paid_content,
         {"pic", "pics", "picture", "pictures", "photo", "photos", "selfie", "selfies", "nudes", "video", "videos", "vid",
          "vids", "clip", "custom", "show me", "send me", "see more", "ppv", "exclusive", "unlock", "content"},
         0.55,
         {"Mmm, I might have something special just for you{pet}.", "I just made something I think you'll love{pet}.",
          "You read my mind{pet}, I've been saving something for you.", "Only for you{pet}, I have a little surprise."},
         {"Want me to send it over?", "Should I show you what I've been saving?",
          "Do you want a little preview first?", "What would you love to see most?"}},
        {Intent::goodbye,
         {"bye", "goodbye", "good night", "goodnight", "gn", "see you", "see ya", "cya", "gotta go", "talk later",
          "talk tomorrow", "ttyl"},
         0.9,
         {"Sleep tight{pet}, I'll be thinking of you.", "Okay{pet}, don't be a stranger.",
          "Go do your thing{pet}, I'll be right here.", "Talk soon{pet}, you made my night."},
         {"Will you come say hi tomorrow?", "Promise you'll message me later?", "Same time tomorrow?",
          "Will you dream about me?"}},
        {Intent::question,
         {},
         0.68,
         {"Ooh, good question{pet}.", "Hmm, let me think about that{pet}.", "I love that you asked me that{pet}.",
          "You're curious today{pet}, I like it."},
         {"What made you wonder?", "Now tell me something about you?", "Your turn, what about you?",
          "What would you guess?"}},
        {Intent::compliment,
         {"beautiful", "gorgeous", "pretty", "hot", "sexy", "cute", "stunning", "amazing", "perfect", "lovely",
          "adorable", "love your", "you look", "so fine"},
         0.88,
         {"Aww, you're too sweet{pet}.", "Stop it{pet}, you're making me blush.", "You always know what to say{pet}.",
          "That honestly made me smile{pet}."},
         {"What's your favourite thing about me?", "Do you say that to all the girls?",
          "What made you message me today?", "How's your day been?"}},
        {Intent::greeting,
         {"hi", "hey", "heyy", "hello", "hiya", "yo", "sup", "howdy", "morning", "good morning", "gm", "evening",
          "good evening"},
         0.92,
         {"Hey{pet}! You just made my day.", "Hi{pet}, I was hoping you'd message me.",
          "Well hello{pet}, look who it is.", "Hey there{pet}, I missed you."},
         {"How's your day going?", "What are you up to right now?", "Did you sleep well?",
          "What's on your mind today?"}},
        {Intent::chat,
         {},
         0.72,
         {"I love hearing from you{pet}.", "You always make me smile{pet}.", "I was just thinking about you{pet}.",
          "Mmm, I like where this is going{pet}."},
         {"Tell me more?", "How does that make you feel?", "And what happened next?", "What are you doing later?"}},
    };
    // The function-local static is built once, on first use.
    return table;
}

// Optional middle sentences; a second reply shape puts one between the line and the question.
const Texts flavours = {"I was just thinking about you.", "You're honestly the best part of my day.",
                        "I can't stop smiling right now.", "Honestly, you're my favourite."};

// Used for the "7d" and "14d" buckets.
const Texts recent_openers = {"Hey{pet}, it's been a minute and I miss our chats.",
                              "Hey stranger{pet}, I was just thinking about you.",
                              "I saw something today that reminded me of you{pet}.",
                              "It's way too quiet without you{pet}."};
// Used for every longer absence.
const Texts long_openers = {"Hey{pet}, long time no talk. I have something new I think you'd love.",
                            "It's been too long{pet}, I saved something just for you.",
                            "I know it's been a while{pet}, but I still think about our chats.",
                            "Guess who's been thinking about you{pet}."};
const Texts opener_questions = {"How have you been?", "What have you been up to?", "Did you miss me too?",
                                "Are you free to chat tonight?"};

// The label names the offer in suggested_label, and "what" names it in the reason. The first kind
// whose cues match wins, so a message saying both "video" and "pics" is priced as a private video.
struct PaidKind {
    Texts cues;
    std::string_view label;
    std::string_view what;
};

const std::vector<PaidKind> paid_kinds = {
    {{"video", "videos", "vid", "vids", "clip"}, "private video", "a video"},
    {{"pic", "pics", "picture", "pictures", "photo", "photos", "selfie", "selfies", "nudes"}, "photo set", "photos"},
    {{"custom"}, "custom request", "something custom"},
};

bool has_cue(const std::vector<std::string>& message_words, const Texts& cues)
{
    // An empty cue list never matches, since any_of over nothing is false.
    return std::any_of(cues.begin(), cues.end(), [&](std::string_view c) { return contains_phrase(message_words, c); });
}

bool looks_like_question(std::string_view message, const std::vector<std::string>& w)
{
    // These are the opening words that mark a question even without a "?": "do you like cats"
    // counts as one.
    constexpr std::string_view openers[] = {"what", "how",  "why", "where", "when", "who",   "do",
                                            "are",  "can",  "will", "would", "did", "is", "could"};
    // Any "?" anywhere in the message makes it a question, before the first word is checked.
    if (message.find('?') != std::string_view::npos)
        return true;
    return !w.empty() && std::find(std::begin(openers), std::end(openers), w.front()) != std::end(openers);
}

const Rule& rule_for(Intent intent)
{
    const auto& table = rules();
    // Dereferenced without an end check; this is valid only because every Intent has a row in
    // rules().
    return *std::find_if(table.begin(), table.end(), [&](const Rule& r) { return r.intent == intent; });
}

Texts allowed(const Texts& pool, const VoiceProfile& voice)
{
    // Keeps only the lines free of the voice's banned words.
    Texts out;
    std::copy_if(pool.begin(), pool.end(), std::back_inserter(out),
                 [&](std::string_view line) { return !uses_banned_word(voice, line); });
    return out;
}

std::string with_pet(std::string_view line, const VoiceProfile& voice, std::uint64_t pick)
{
    std::string out(line);
    // Only the first "{pet}" is replaced.
    const std::size_t at = out.find("{pet}");
    if (at == std::string::npos)
        return out;
    // The pet name is prefixed with a space, so "Hey{pet}!" becomes "Hey babe!" with a pet name
    // and "Hey!" without one. Replacing 5 characters removes exactly the "{pet}" marker.
    const std::string pet = voice.pet_names.empty() ? "" : " " + voice.pet_names[pick % voice.pet_names.size()];
    return out.replace(at, 5, pet);
}

// Returns how many words a count falls outside the voice's range. A max_words of 0 means there is
// no upper bound. With min_words 5, a 3-word reply misses by 2.
std::size_t length_miss(const VoiceProfile& voice, std::size_t count)
{
    if (count < voice.min_words)
        return voice.min_words - count;
    if (voice.max_words != 0 && count > voice.max_words)
        return count - voice.max_words;
    return 0;
}

// The first of the candidate shapes that fits the voice's length, else the closest one.
std::string fit_length(const VoiceProfile& voice, const std::vector<std::string>& candidates)
{
    // The candidates must not be empty. Because the comparison is strict, ties keep the earlier
    // candidate, so the plain line-plus-question shape is preferred.
    const std::string* best = &candidates.front();
    std::size_t best_miss = length_miss(voice, word_count(*best));
    for (const std::string& c : candidates) {
        const std::size_t miss = length_miss(voice, word_count(c));
        if (miss < best_miss) {
            best = &c;
            best_miss = miss;
        }
    }
    return *best;
}

std::vector<std::string> build(const Texts& line_pool, const Texts& question_pool, const VoiceProfile& voice,
                               std::uint64_t seed, int n, bool line_required = false)
{
    // Pools emptied by banned words fall back: lines to a bare "{pet}", questions to the chat
    // row's filtered questions, and at worst to no question at all.
    Texts lines = allowed(line_pool, voice);
    Texts questions = allowed(question_pool, voice);
    const Texts extras = allowed(flavours, voice);
    if (lines.empty())
        lines = {"{pet}"};
    if (questions.empty())
        questions = allowed(rule_for(Intent::chat).questions, voice);

    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::uint64_t>(i);
        // Separate bit ranges of the seed pick the pet name, question, flavour and emoji, so these
        // choices vary independently of each other.
        const std::string line = with_pet(lines[(seed + k) % lines.size()], voice, (seed >> 16) + k);
        const std::string question =
            questions.empty() ? "" : std::string(questions[((seed >> 8) + k + k / lines.size()) % questions.size()]);
        // Up to three shapes are tried: line with question, line with flavour and question, and
        // the question alone. The last is skipped when the row requires its line.
        std::vector<std::string> shapes = {trim(line + " " + question)};
        if (!extras.empty())
            shapes.push_back(trim(line + " " + std::string(extras[((seed >> 24) + k) % extras.size()]) + " " + question));
        if (!question.empty() && !line_required)
            shapes.push_back(question);
        std::string reply = fit_length(voice, shapes);
        // The emoji is appended after the length fit, so it is not counted toward the word range.
        if (!voice.emojis.empty())
            reply += " " + voice.emojis[((seed >> 32) + k) % voice.emojis.size()];
        out.push_back(finish_reply(voice, reply));
    }
    return out;
}

std::string profile_key(const Creator& c)
{
    // Fields are joined with the 0x1f separator. The id is included, so two creators with the same
    // voice still get different wording. Name and notes are not part of the key, so editing them
    // leaves the replies unchanged.
    return c.id + '\x1f' + c.voice_traits + '\x1f' + c.banned_words + '\x1f' + c.niche;
}

// "never PPV in the first 4 messages" in a creator's notes: the number, or 0.
std::int64_t ppv_quiet_messages(const std::string& notes)
{
    // The match is case-insensitive and takes 1 to 3 digits: "Never PPV in first 4 messages" gives
    // 4. Notes without a match give 0, which puts no quiet period in place.
    static const std::regex rule(R"(never\s+ppv\s+(?:in\s+)?(?:the\s+)?first\s+(\d{1,3})\s+messages?)",
                                 std::regex::icase);
    std::smatch m;
    return std::regex_search(notes, m, rule) ? std::stoll(m[1].str()) : 0;
}

PpvHint paid_hint(std::string_view message, const std::string& tier, const std::string& notes,
                  std::int64_t fan_messages)
{
    PpvHint hint;
    hint.fan_tier = tier;
    const std::int64_t quiet = ppv_quiet_messages(notes);
    // fan_messages is the caller's count. With a quiet period of 4, a count of 4 withholds the
    // offer and 5 recommends it.
    if (fan_messages <= quiet) {
        hint.reason = "the creator's notes: no PPV in the first " + std::to_string(quiet) + " messages";
        return hint;
    }
    hint.recommended = true;
    std::string_view label = "exclusive bundle";
    std::string_view what = "more content";
    const std::vector<std::string> message_words = words(message);
    for (const PaidKind& kind : paid_kinds) {
        if (has_cue(message_words, kind.cues)) {
            label = kind.label;
            what = kind.what;
            break;
        }
    }
    // The price follows the tier: whale 35, warm 20, regular 15, anything else 12. A warm fan
    // asking for photos gets "photo set · $20".
    const int price = tier == "whale" ? 35 : tier == "warm" ? 20 : tier == "regular" ? 15 : 12;
    hint.suggested_label = std::string(label) + " · $" + std::to_string(price);
    hint.reason = "asked for " + std::string(what) + ": offer it as paid content, not for free";
    if (tier == "whale")
        hint.reason += "; a big spender, a premium price fits";
    else if (tier == "new")
        hint.reason += "; a new fan, keep the first price low";
    return hint;
}

}  // namespace

std::string_view intent_name(Intent intent)
{
    switch (intent) {
    case Intent::contact_request: return "contact_request";
    case Intent::meet_request: return "meet_request";
    case Intent::sensitive: return "sensitive";
    case Intent::paid_content: return "paid_content";
    case Intent::goodbye: return "goodbye";
    case Intent::question: return "question";
    case Intent::compliment: return "compliment";
    case Intent::greeting: return "greeting";
    case Intent::chat: return "chat";
    }
    // Reached only for a value outside the listed enumerators.
    return "chat";
}

Intent classify(std::string_view fan_message)
{
    const std::vector<std::string> message_words = words(fan_message);
    for (const Rule& rule : rules()) {
        // Only the question row uses looks_like_question. The chat row's empty cues never match,
        // so chat comes from the return below.
        const bool match = rule.intent == Intent::question ? looks_like_question(fan_message, message_words)
                                                           : has_cue(message_words, rule.cues);
        if (match)
            return rule.intent;
    }
    return Intent::chat;
}

std::string fan_tier(const Fan& fan)
{
    // Paid requests are checked before message count, so a fan with 1 request and 50 messages is
    // "warm", not "regular".
    if (fan.ppv_requests >= 3)
        return "whale";
    if (fan.ppv_requests >= 1)
        return "warm";
    if (fan.message_count >= 10)
        return "regular";
    return "new";
}

Draft compose(const Creator& creator, std::string_view fan_message, int n, const Fan& fan)
{
    const std::string tier = fan_tier(fan);
    const VoiceProfile voice = parse_voice(creator.voice_traits, creator.banned_words);
    Draft draft;
    draft.intent = classify(fan_message);
    const Rule& rule = rule_for(draft.intent);
    // The message is trimmed and lowercased before hashing, so case and surrounding spaces do not
    // change the drafts, while a different creator profile does.
    const std::uint64_t seed = stable_hash(to_lower_ascii(trim(fan_message)), stable_hash(profile_key(creator)));
    draft.variants = build(rule.lines, rule.questions, voice, seed, n, rule.line_required);
    // Messages over 40 words lose 0.1, so a long chat message starts at 0.62 instead of 0.72.
    draft.base_confidence = rule.confidence - (word_count(fan_message) > 40 ? 0.1 : 0.0);
    if (draft.intent == Intent::paid_content)
        draft.ppv = paid_hint(fan_message, tier, creator.notes, fan.message_count);
    else
        draft.ppv.fan_tier = tier;
    return draft;
}

std::vector<std::string> winback_openers(const Creator& creator, const Fan& fan, std::string_view bucket, int n)
{
    const VoiceProfile voice = parse_voice(creator.voice_traits, creator.banned_words);
    const bool recent = bucket == "7d" || bucket == "14d";
    // The seed depends on the fan and the bucket, so a fan gets the same openers within a bucket
    // and new ones after moving into the next.
    const std::uint64_t seed = stable_hash(fan.fan_id + '\x1f' + std::string(bucket), stable_hash(profile_key(creator)));
    return build(recent ? recent_openers : long_openers, opener_questions, voice, seed, n);
}

std::string dormancy_bucket(std::int64_t dormancy_days)
{
    // Bucket names are not ranges: 3 days gives "7d", 14 gives "14d", 29 gives "14d", 30 gives
    // "30d", and 60 or more gives "60d".
    if (dormancy_days < 14)
        return "7d";
    if (dormancy_days < 30)
        return "14d";
    if (dormancy_days < 60)
        return "30d";
    return "60d";
}

std::string finish_reply(const VoiceProfile& voice, std::string text)
{
    // Lowercasing comes first, so banned words are then removed from the final casing. The last
    // trim clears spaces that a removal can leave at the ends.
    if (voice.lower_case)
        text = to_lower_ascii(text);
    if (uses_banned_word(voice, text))
        text = remove_banned_words(voice, text);
    return trim(text);
}

}  // namespace pb::service
