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
    return from_stored(store_.settings());
}

ProviderSettings ProviderConfig::from_stored(const std::map<std::string, std::string>& stored) const
{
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

ProviderSettings ProviderConfig::change(const ProviderChange& change)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    if (change.base_url)
        values.emplace_back("provider.base_url", non_empty(*change.base_url));
    if (change.model)
        values.emplace_back("provider.model", non_empty(*change.model));
    if (change.timeout_ms)
        values.emplace_back("provider.timeout_ms", std::to_string(*change.timeout_ms));
    if (change.api_key)
        values.emplace_back("provider.api_key",
                            change.api_key->empty() ? std::nullopt : std::optional<std::string>(box_.seal(*change.api_key)));
    return from_stored(store_.set_settings(values));
}

}  // namespace pb::service
