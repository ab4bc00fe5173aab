#include "provider_config.h"

#include <stdexcept>

namespace pb::service {
namespace {

std::optional<std::string> non_empty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

ProviderConfig::ProviderConfig(Store& store, const SecretBox& box) : store_(store), box_(box)
{
    settings_.base_url = store_.setting("provider.base_url").value_or("");
    settings_.model = store_.setting("provider.model").value_or("");
    if (const auto timeout = store_.setting("provider.timeout_ms"))
        settings_.timeout_ms = std::stoi(*timeout);
    if (const auto sealed = store_.setting("provider.api_key")) {
        const auto key = box_.open(*sealed);
        if (!key)
            throw std::runtime_error("the stored provider API key cannot be read with this data folder's key file");
        settings_.api_key = *key;
    }
}

ProviderSettings ProviderConfig::current() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

void ProviderConfig::replace(const ProviderSettings& settings)
{
    std::lock_guard lock(mutex_);
    store_.set_settings({
        {"provider.base_url", non_empty(settings.base_url)},
        {"provider.model", non_empty(settings.model)},
        {"provider.timeout_ms", std::to_string(settings.timeout_ms)},
        {"provider.api_key", settings.api_key.empty() ? std::nullopt : std::optional<std::string>(box_.seal(settings.api_key))},
    });
    settings_ = settings;
}

}  // namespace pb::service
