/*
 * A fixed list of starter voices, each with id, label, niche, voice traits, comma-separated banned
 * words and notes, in the field order of VoiceTemplate.
 */
#include "templates.h"

namespace pb::service {

const std::vector<VoiceTemplate>& voice_templates()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and returned by reference; its string_views point at literals that last for the whole
    // program. The traits use phrasings that parse_voice recognizes, such as "calls him babe",
    // "lowercase", "8-18 words", "short" and "no pet names".
    static const std::vector<VoiceTemplate> list = {
        {"gfe_sweet", "Sweet girlfriend (GFE)", "GFE",
         "lowercase, warm and affectionate, calls him babe, 8-18 words, asks about his day", "wife, marry, forever",
         "never PPV in the first 4 messages; always ask 1 question back; remember small details he shares"},
        {"flirty_tease", "Flirty tease", "flirty",
         "playful, teasing, confident, pet names, short, emojis", "love you, exclusive",
         "tease before any PPV; keep replies short and leave him wanting more"},
        {"fitness_coach", "Fitness coach", "fitness",
         "upbeat, motivating, sporty, calls him champ, 10-20 words", "fat, ugly",
         "talk training and routines; offer workout clips as PPV"},
        {"alt_goth", "Alt / goth", "alt",
         "lowercase, dry humour, dark and mysterious, no pet names, short", "cute, sweetie",
         "music, tattoos and night-time vibes; never bubbly"},
        {"girl_next_door", "Girl next door", "casual",
         "friendly, casual, a little shy, calls him hun, 8-16 words", "daddy",
         "everyday life, cooking and movies; slow build before any PPV"},
        {"luxury_queen", "Luxury queen", "luxury",
         "confident, classy, in control, no emojis, 6-14 words", "please, sorry, cheap",
         "high prices only; never discount; make him earn attention"},
    };
    // Callers get the same vector on every call, in the order listed.
    return list;
}

}  // namespace pb::service
