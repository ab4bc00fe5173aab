#pragma once

#include "store.h"
#include "voice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb::service {

enum class Intent { contact_request, meet_request, sensitive, paid_content, goodbye, question, compliment, greeting, chat };

std::string_view intent_name(Intent intent);

struct PpvHint {
    bool recommended = false;
    std::string suggested_label;
    std::string reason;
    std::string fan_tier;
};

struct Draft {
    Intent intent = Intent::chat;
    std::vector<std::string> variants;
    // Before the creator's calibration multiplier.
    double base_confidence = 0;
    PpvHint ppv;
};

Intent classify(std::string_view fan_message);

// "whale", "warm", "regular" or "new", from what the service has seen of the fan.
std::string fan_tier(const Fan& fan);

// The offline composer: n short replies in the creator's voice, the same for the same
// message and profile. The fan (with this message counted) sets the pay-per-view hint.
Draft compose(const Creator& creator, std::string_view fan_message, int n, const Fan& fan);

// Openers for a fan who has gone quiet; the bucket ("7d", "14d", "30d", "60d") sets the tone.
std::vector<std::string> winback_openers(const Creator& creator, const Fan& fan, std::string_view bucket, int n);

std::string dormancy_bucket(std::int64_t dormancy_days);

// Applies the voice to any reply (the provider's too): case, banned words.
std::string finish_reply(const VoiceProfile& voice, std::string text);

}  // namespace pb::service
