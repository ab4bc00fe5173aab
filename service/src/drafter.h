#pragma once

#include "composer.h"
#include "prompt.h"
#include "provider_config.h"

#include <functional>
#include <string_view>

namespace pb::service {

using LogSink = std::function<void(std::string_view line)>;

enum class DraftSource { model, offline };

std::string_view source_name(DraftSource source);

struct DraftResult {
    Draft draft;
    // One per variant, in the same order.
    std::vector<DraftSource> sources;

    bool any_from_model() const;
};

// The provider's replies that pass the checks the composer's own lines pass: the voice's
// case applied, none empty, none with a banned word, none longer than the voice allows,
// no repeats; at most n.
std::vector<std::string> usable_replies(const VoiceProfile& voice, const std::vector<std::string>& replies, int n);

// Drafts with the provider when one is configured and answers well; the offline composer
// covers every failure and fills up a short answer, so /suggest always has its variants.
class Drafter {
public:
    explicit Drafter(LogSink log);

    // provider: the settings read with the request's other inputs.
    DraftResult draft(const DraftRequest& request, const ProviderSettings& provider) const;

private:
    LogSink log_;
};

}  // namespace pb::service
