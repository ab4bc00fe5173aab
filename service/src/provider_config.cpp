#include "provider_config.h"

#include <stdexcept>

namespace pb::service {
namespace {

// Every save through /config writes the timeout, so its row marks saved settings, in
// databases written before the start-up settings existed too.
constexpr const char* saved_key = "provider.timeout_ms";

std::optional<std::string> non_empty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

ProviderConfig::ProviderConfig(Store& store, const SecretBox& box, ProviderSettings start_up)
    : store_(store), box_(box), start_up_(std::move(start_up))
{
    current();
}

ProviderSettings ProviderConfig::current() const
{
    const std::map<std::string, std::string> stored = store_.settings();
    if (!stored.contains(saved_key))
        return start_up_;
    const auto value = [&stored](const char* key) {
        const auto found = stored.find(key);
        return found == stored.end() ? std::optional<std::string>() : found->second;
    };
    ProviderSettings s;
    s.base_url = value("provider.base_url").value_or("");
    s.model = value("provider.model").value_or("");
    s.timeout_ms = std::stoi(stored.at(saved_key));
    if (const auto sealed = value("provider.api_key")) {
        const auto key = box_.open(*sealed);
        if (!key)
            throw std::runtime_error("the stored provider API key cannot be opened with this service's sealing key");
        s.api_key = *key;
    }
    return s;
}

std::string_view ProviderConfig::origin() const
{
    if (store_.settings().contains(saved_key))
        return "config";
    return start_up_.base_url.empty() && start_up_.model.empty() ? "none" : "start-up";
}

void ProviderConfig::replace(const ProviderSettings& settings)
{
    store_.set_settings({
        {"provider.base_url", non_empty(settings.base_url)},
        {"provider.model", non_empty(settings.model)},
        {saved_key, std::to_string(settings.timeout_ms)},
        {"provider.api_key", settings.api_key.empty() ? std::nullopt : std::optional<std::string>(box_.seal(settings.api_key))},
    });
}

}  // namespace pb::service
