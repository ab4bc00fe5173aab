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
    current();
}

ProviderSettings ProviderConfig::current() const
{
    const std::map<std::string, std::string> stored = store_.settings();
    const auto value = [&stored](const char* key) {
        const auto found = stored.find(key);
        return found == stored.end() ? std::optional<std::string>() : found->second;
    };
    ProviderSettings s;
    s.base_url = value("provider.base_url").value_or("");
    s.model = value("provider.model").value_or("");
    if (const auto timeout = value("provider.timeout_ms"))
        s.timeout_ms = std::stoi(*timeout);
    if (const auto sealed = value("provider.api_key")) {
        const auto key = box_.open(*sealed);
        if (!key)
            throw std::runtime_error("the stored provider API key cannot be opened with this service's sealing key");
        s.api_key = *key;
    }
    return s;
}

void ProviderConfig::replace(const ProviderSettings& settings)
{
    store_.set_settings({
        {"provider.base_url", non_empty(settings.base_url)},
        {"provider.model", non_empty(settings.model)},
        {"provider.timeout_ms", std::to_string(settings.timeout_ms)},
        {"provider.api_key", settings.api_key.empty() ? std::nullopt : std::optional<std::string>(box_.seal(settings.api_key))},
    });
}

}  // namespace pb::service
