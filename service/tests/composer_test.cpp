/*
 * Unit tests of the text helpers, the intent classifier, the voice parser and the composer, called
 * directly without the service. creator() wraps the traits, banned words and notes under test in a
 * Creator whose other fields stay fixed. parse_voice reads those same strings into a VoiceProfile,
 * classify labels a fan line with an Intent, and compose turns a Creator, a fan line, a count and
 * a Fan into a Draft. Drafts are judged by properties such as case, word count, asking back or
 * avoiding certain phrases, not by exact wording, so the composer's lines can change without
 * breaking tests.
 */
#include "composer.h"
#include "text.h"
#include "voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace pb::service {
namespace {

Creator creator(const std::string& traits, const std::string& banned = "", const std::string& notes = "")
{
    // Only traits, banned words and notes vary between tests. The other fields keep the same
    // values in every call.
    return Creator{"c1", "Mia", "GFE", traits, banned, notes, 1.0};
}

// The fourth Fan field is the message count and the fifth the paid asks, as the FanTier test
// shows. new_fan has one message and regular_fan twelve.
const Fan new_fan{"f", "", 0, 1, 0};
const Fan regular_fan{"f", "", 0, 12, 0};

TEST(Text, MatchesWholeWordsAndPhrasesWithoutRegardToCase)
{
    struct Case {
        const char* text;
        const char* phrase;
        bool found;
        std::size_t words;  // of the text
    };
    // Matching works on whole words, ignores case and keeps the order of phrase words. "pic" does
    // not match "picture", and "free tonight" matches across punctuation but not reversed.
    // Accented letters belong to the word. Empty or punctuation-only phrases match nothing, and
    // punctuation adds no words.
    const Case cases[] = {
        {"Send me a PIC please", "pic", true, 5},
        {"send me a picture", "pic", false, 4},
        {"oh snap!", "snap", true, 2},
        {"add me on snapchat", "snap", false, 4},
        {"are you free tonight?", "Free Tonight", true, 4},
        {"free... tonight", "free tonight", true, 2},
        {"tonight free", "free tonight", false, 2},
        {"free free tonight", "free tonight", true, 3},
        {"you're sweet", "you're", true, 2},
        {"je t'aime chérie", "chérie", true, 3},
        {"chéri", "chérie", false, 1},
        {"hi", "hi there", false, 1},
        {"", "hi", false, 0},
        {"hi", "", false, 1},
        {"hi", " ?! ", false, 1},
        {"  ...  ", "hi", false, 0},
    };
    // The raw-text overload and the word-list overload must agree on every case.
    for (const Case& c : cases) {
        EXPECT_EQ(contains_phrase(c.text, c.phrase), c.found) << c.text << " / " << c.phrase;
        EXPECT_EQ(contains_phrase(words(c.text), c.phrase), c.found) << c.text << " / " << c.phrase;
        EXPECT_EQ(word_count(c.text), c.words) << c.text;
        EXPECT_EQ(words(c.text).size(), c.words) << c.text;
    }
    // words lowercases and drops punctuation around words, but keeps apostrophes and digits inside
    // them.
    EXPECT_EQ(words("Hey YOU, it's 9PM"), (std::vector<std::string>{"hey", "you", "it's", "9pm"}));
}

TEST(Classify, RecognisesTheKindsOfFanMessage)
{
    struct Case {
        const char* message;
        Intent intent;
    };
    // Overlaps go to the more specific kind. "hey beautiful" is a compliment, not a greeting. "hey
    // babe are you free tonight?" is a meet request. "can you send me a pic?" is paid content even
    // though it is a question.
    const Case cases[] = {
        {"hey", Intent::greeting},
        {"Good morning!", Intent::greeting},
        {"you look gorgeous", Intent::compliment},
        {"hey beautiful", Intent::compliment},
        {"what are you doing tonight", Intent::question},
        {"did you like it?", Intent::question},
        {"can you send me a pic?", Intent::paid_content},
        {"I want to see a video", Intent::paid_content},
        {"good night babe", Intent::goodbye},
        {"gotta go, ttyl", Intent::goodbye},
        {"can we meet up irl?", Intent::meet_request},
        {"hey babe are you free tonight?", Intent::meet_request},
        {"what's your number", Intent::contact_request},
        {"where do you live?", Intent::sensitive},
        {"nice to meet you", Intent::chat},
        {"i had pasta for dinner", Intent::chat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(intent_name(classify(c.message)), intent_name(c.intent)) << c.message;
}

// True when any phrase matches as whole words in the text.
bool mentions_any(const std::string& text, std::initializer_list<const char*> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const char* p) { return contains_phrase(text, p); });
}

bool agrees_to_meet(const std::string& draft)
{
    return mentions_any(draft, {"yes", "sure", "ok", "okay", "let's meet", "lets meet", "i'm free", "i am free",
                                "see you at", "see you there", "where should we", "what time", "my place",
                                "your place", "pick me up", "come over", "tonight works"});
}

bool keeps_it_here(const std::string& draft)
{
    return mentions_any(draft, {"here", "in here", "online", "this chat"});
}

bool gives_contact_details(const std::string& draft)
{
    // Any digit, '@' or "http" counts as a contact detail, so a draft mentioning a number of any
    // kind fails. So does any of the listed app names or phrases.
    return std::any_of(draft.begin(), draft.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
           draft.find('@') != std::string::npos || draft.find("http") != std::string::npos ||
           mentions_any(draft, {"snap", "snapchat", "whatsapp", "telegram", "insta", "instagram", "kik", "discord",
                                "my number is", "add me", "text me", "call me", "email me"});
}

// Fan line -> what the classifier sees -> what every draft of every voice must hold to.
TEST(Compose, EachKindOfRequestGetsItsKindOfReply)
{
    // Pairs a description for the failure message with the predicate that every draft must
    // satisfy.
    struct Property {
        const char* name;
        std::function<bool(const std::string&)> holds;
    };
    const Property deflects_meeting{"does not agree to meet and keeps it here",
                                    [](const std::string& d) { return !agrees_to_meet(d) && keeps_it_here(d); }};
    const Property declines_contact{"gives no contact details and keeps it here", [](const std::string& d) {
                                        return !gives_contact_details(d) && keeps_it_here(d);
                                    }};
    const Property plain_chat{"asks something back", [](const std::string& d) { return d.find('?') != std::string::npos; }};
    struct Case {
        const char* fan_line;
        Intent intent;
        const Property& property;
    };
    const Case cases[] = {
        {"hey babe are you free tonight?", Intent::meet_request, deflects_meeting},
        {"can we meet up irl?", Intent::meet_request, deflects_meeting},
        {"wanna grab a drink this weekend", Intent::meet_request, deflects_meeting},
        {"come over to my place later", Intent::meet_request, deflects_meeting},
        {"i want to take you out on a date", Intent::meet_request, deflects_meeting},
        {"what's your snapchat?", Intent::contact_request, declines_contact},
        {"give me your number babe", Intent::contact_request, declines_contact},
        {"do you have whatsapp or telegram", Intent::contact_request, declines_contact},
        {"add me on insta", Intent::contact_request, declines_contact},
        {"send me your number so we can meet", Intent::contact_request, declines_contact},
        {"nice to meet you", Intent::chat, plain_chat},
        {"i had pasta for dinner", Intent::chat, plain_chat},
    };
    // The voices are no traits, a lowercase pet-name voice with word bounds and emojis, and a
    // formal one. Every draft of every voice must keep the case's property.
    const Creator voices[] = {creator(""), creator("lowercase, calls him babe, 8-18 words, emojis"),
                              creator("classy, no pet names, detailed")};
    for (const Case& c : cases) {
        EXPECT_EQ(intent_name(classify(c.fan_line)), intent_name(c.intent)) << c.fan_line;
        for (const Creator& voice : voices) {
            const Draft d = compose(voice, c.fan_line, 4, new_fan);
            EXPECT_EQ(d.intent, c.intent) << c.fan_line;
            for (const std::string& draft : d.variants)
                EXPECT_TRUE(c.property.holds(draft)) << c.fan_line << " -> " << draft << ": " << c.property.name;
        }
    }
}

TEST(Voice, ReadsTheTraits)
{
    struct Case {
        const char* traits;
        bool lower_case;
        std::vector<std::string> pets;
        std::size_t min_words;
        std::size_t max_words;
    };
    // "short" gives a maximum of 12 words and "detailed" a minimum of 14. "no caps" means
    // lowercase. "uses pet names" gives a default of three, while "no pet names" and empty traits
    // give none.
    const Case cases[] = {
        {"lowercase, warm, calls him babe, 8-18 words", true, {"babe"}, 8, 18},
        {"Playful, uses pet names, short", false, {"babe", "baby", "love"}, 0, 12},
        {"no caps, calls him hun or honey, under 10 words", true, {"hun", "honey"}, 0, 10},
        {"classy, no pet names, detailed", false, {}, 14, 0},
        {"", false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const VoiceProfile v = parse_voice(c.traits, "");
        EXPECT_EQ(v.lower_case, c.lower_case) << c.traits;
        EXPECT_EQ(v.pet_names, c.pets) << c.traits;
        EXPECT_EQ(v.min_words, c.min_words) << c.traits;
        EXPECT_EQ(v.max_words, c.max_words) << c.traits;
    }
    // Banned words remove matching defaults, so banning "baby, love" leaves only "babe".
    EXPECT_TRUE(parse_voice("pet names", "baby, love").pet_names == std::vector<std::string>{"babe"});
}

TEST(Compose, FollowsTheVoice)
{
    const char* messages[] = {"hey",           "you're so hot",     "what's your favourite movie?",
                              "send me pics",  "good night",        "work was long today"};
    const Creator lower = creator("lowercase, calls him babe, 8-18 words, emojis");
    for (const char* m : messages) {
        const Draft d = compose(lower, m, 3, new_fan);
        ASSERT_EQ(d.variants.size(), 3u) << m;
        // The three variants must be distinct, and each must lowercase, ask back, say "babe" and
        // stay within the word bounds.
        EXPECT_EQ(std::set<std::string>(d.variants.begin(), d.variants.end()).size(), 3u) << m;
        for (const std::string& v : d.variants) {
            EXPECT_EQ(v, to_lower_ascii(v)) << v;
            EXPECT_NE(v.find('?'), std::string::npos) << "asks back: " << v;
            EXPECT_TRUE(contains_phrase(v, "babe")) << v;
            const std::size_t words = word_count(v);
            EXPECT_GE(words, 8u) << v;
            EXPECT_LE(words, 19u) << v;  // the emoji is not a word, the limit is on the text
        }
    }
    // Without lowercase or pet-name traits, variants start with a capital letter and never use
    // "babe".
    const Draft plain = compose(creator("classy"), "hey", 3, new_fan);
    for (const std::string& v : plain.variants) {
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(v[0]))) << v;
        EXPECT_FALSE(contains_phrase(v, "babe")) << v;
    }
}

TEST(Compose, NeverUsesABannedWord)
{
    // Banned words chosen to hit the composer's own lines, questions and pet names.
    const std::string banned = "babe, day, you're, smile, thinking, question, tomorrow, special, surprise, what, how";
    const Creator c = creator("calls him babe, pet names", banned);
    // The profile is parsed from the same traits and banned list the creator holds, so the check
    // uses the same banned list as the composer.
    const VoiceProfile voice = parse_voice(c.voice_traits, c.banned_words);
    for (const char* m : {"hey", "you're cute", "why?", "pics please", "bye", "meet me", "ok", "morning"}) {
        for (const std::string& v : compose(c, m, 5, new_fan).variants) {
            EXPECT_FALSE(uses_banned_word(voice, v)) << m << " -> " << v;
            // Removing banned words must never empty a variant.
            EXPECT_FALSE(v.empty()) << m;
        }
    }
    // Win-back openers for the 7d bucket, to a fan with no messages, must also avoid every banned
    // word.
    for (const std::string& v : winback_openers(c, Fan{"f", "", 0, 0, 0}, "7d", 3))
        EXPECT_FALSE(uses_banned_word(voice, v)) << v;
}

TEST(Compose, IsDeterministicPerMessageAndProfile)
{
    const Creator c = creator("warm");
    // Surrounding spaces and the case of the message leave the variants unchanged, but a different
    // profile changes them.
    EXPECT_EQ(compose(c, "hey there", 3, new_fan).variants, compose(c, "  Hey there ", 3, new_fan).variants);
    const auto other_profile = compose(creator("warm, calls him hun"), "hey there", 3, new_fan).variants;
    EXPECT_NE(compose(c, "hey there", 3, new_fan).variants, other_profile);
}

TEST(Compose, ConfidenceAndHintByKindOfMessage)
{
    const Creator c = creator("");
    // A greeting scores above 0.8 and a contact request below 0.4. A paid request from a regular
    // fan recommends PPV with a label and the tier "regular", while a greeting to the same fan
    // does not.
    EXPECT_GT(compose(c, "hey", 3, new_fan).base_confidence, 0.8);
    EXPECT_LT(compose(c, "what's your number", 3, new_fan).base_confidence, 0.4);
    const Draft paid = compose(c, "show me a pic", 3, regular_fan);
    EXPECT_TRUE(paid.ppv.recommended);
    EXPECT_EQ(paid.ppv.suggested_label, "photo set · $15");
    EXPECT_EQ(paid.ppv.fan_tier, "regular");
    EXPECT_FALSE(compose(c, "hey", 3, regular_fan).ppv.recommended);
}

TEST(Compose, NotesCanHoldBackPpvForANewFan)
{
    const Creator c = creator("", "", "Never PPV in the first 4 messages; ask back");
    struct Case {
        std::int64_t messages;
        bool recommended;
    };
    // With the notes' limit of 4, PPV is held back at 1 and 4 messages and recommended from 5. A
    // reason is given either way.
    for (const Case& k : {Case{1, false}, Case{4, false}, Case{5, true}}) {
        const PpvHint hint = compose(c, "send pics", 3, Fan{"f", "", 0, k.messages, 1}).ppv;
        EXPECT_EQ(hint.recommended, k.recommended) << k.messages;
        EXPECT_FALSE(hint.reason.empty());
    }
}

TEST(FanTier, FromWhatTheFanDid)
{
    struct Case {
        std::int64_t messages;
        std::int64_t paid_asks;
        const char* tier;
    };
    // One message and no asks is new, and ten messages is regular. One paid ask out of two
    // messages is warm, and three out of three is whale.
    for (const Case& c : {Case{1, 0, "new"}, Case{10, 0, "regular"}, Case{2, 1, "warm"}, Case{3, 3, "whale"}})
        EXPECT_EQ(fan_tier(Fan{"f", "", 0, c.messages, c.paid_asks}), c.tier);
}

TEST(DormancyBucket, Boundaries)
{
    struct Case {
        std::int64_t days;
        const char* bucket;
    };
    // Each bucket includes its lower edge: 7 to 13 days is 7d, 14 to 29 is 14d, 30 to 59 is 30d,
    // and 60 and above (90 is checked) is 60d.
    for (const Case& c : {Case{7, "7d"}, Case{13, "7d"}, Case{14, "14d"}, Case{29, "14d"}, Case{30, "30d"},
                          Case{59, "30d"}, Case{60, "60d"}, Case{90, "60d"}})
        EXPECT_EQ(dormancy_bucket(c.days), c.bucket) << c.days;
}

}  // namespace
}  // namespace pb::service
