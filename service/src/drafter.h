#pragma once

#include "composer.h"
#include "provider_config.h"

#include <functional>
#include <string_view>

namespace pb::service {

using LogSink = std::function<void(std::string_view line)>;

struct DraftResult {
    Draft draft;
    std::string source;  // "provider" or "offline"
};

// Drafts with the provider when one is configured and answers well; the offline composer
// covers every failure and fills up a short answer, so /suggest always has its variants.
class Drafter {
public:
    Drafter(const ProviderConfig& config, LogSink log);

    DraftResult draft(const DraftRequest& request) const;

private:
    const ProviderConfig& config_;
    LogSink log_;
};

}  // namespace pb::service
