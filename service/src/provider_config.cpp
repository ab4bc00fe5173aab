/*
 * Resolves the provider settings either from the store's settings rows or from the start-up
 * settings, and writes changes through the store. The presence of the timeout row picks the
 * source. With it, every field comes from the rows, and a missing row reads as empty. Without it,
 * the start-up settings apply whole. The API key is sealed with the SecretBox before it is written
 * and opened again on every read.
 */
#include "provider_config.h"

#include <stdexcept>

namespace pb::service {
namespace {

// Every save through /config writes the timeout, so its row marks saved settings, in
// databases written before the start-up settings existed too.
constexpr const char* saved_key = "provider.timeout_ms";

std::optional<std::string> non_empty(const std::string& text)
{
    // Empty text becomes no value, so clearing a field hands the store nullopt rather than an
    // empty string.
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

ProviderConfig::ProviderConfig(Store& store, const SecretBox& box, ProviderSettings start_up)
    : store_(store), box_(box), start_up_(std::move(start_up))
{
    // Reading once here makes a stored key that this box cannot open throw at start-up instead of
    // at the first draft.
    current();
}

ProviderSettings changed(ProviderSettings settings, const ProviderChange& change)
{
    // nullopt keeps the old value, and an empty string replaces it with empty.
    settings.base_url = change.base_url.value_or(settings.base_url);
    settings.model = change.model.value_or(settings.model);
    settings.api_key = change.api_key.value_or(settings.api_key);
    settings.timeout_ms = change.timeout_ms.value_or(settings.timeout_ms);
    return settings;
}

ProviderSettings ProviderConfig::current() const
{
    return from_stored(store_.settings());
}

ProviderSettings ProviderConfig::from_stored(const std::map<std::string, std::string>& stored) const
{
    // Example: with no timeout row, a stored base_url row is ignored and start_up_ is returned as
    // it is.
    if (!stored.contains(saved_key))
        return start_up_;
    const auto value = [&stored](const char* key) {
        const auto found = stored.find(key);
        return found == stored.end() ? std::optional<std::string>() : found->second;
    };
    ProviderSettings s;
    s.base_url = value("provider.base_url").value_or("");
    s.model = value("provider.model").value_or("");
    // std::stoi throws on a row that is not a number.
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
    // Reports "none" when start-up sets neither the base URL nor the model, even if it sets a key
    // or a timeout.
    return start_up_.base_url.empty() && start_up_.model.empty() ? "none" : "start-up";
}

ProviderSettings ProviderConfig::change(const ProviderChange& change)
{
    const auto sealed = [this](const std::string& key) {
        // An empty key becomes no value instead of a sealed empty string. Each call draws a fresh
        // nonce, so the same key seals to different text on every save.
        return key.empty() ? std::nullopt : std::optional<std::string>(box_.seal(key));
    };
    SettingValues values;
    if (change.base_url)
        values.emplace_back("provider.base_url", non_empty(*change.base_url));
    if (change.model)
        values.emplace_back("provider.model", non_empty(*change.model));
    if (change.timeout_ms)
        values.emplace_back(saved_key, std::to_string(*change.timeout_ms));
    if (change.api_key)
        values.emplace_back("provider.api_key", sealed(*change.api_key));
    // The start-up values, their key sealed too, go to set_settings on every call, alongside the
    // changed fields.
    const SettingValues start_up = {
        {saved_key, std::to_string(start_up_.timeout_ms)},
        {"provider.base_url", non_empty(start_up_.base_url)},
        {"provider.model", non_empty(start_up_.model)},
        {"provider.api_key", sealed(start_up_.api_key)},
    };
    return from_stored(store_.set_settings(values, start_up));
}

}  // namespace pb::service
