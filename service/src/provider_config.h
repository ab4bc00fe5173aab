#pragma once

#include "provider.h"
#include "secret_box.h"
#include "store.h"

#include <optional>
#include <string>

namespace pb::service {

// Fields to change in the provider settings; a field left empty (nullopt) keeps its value,
// an empty text clears it.
struct ProviderChange {
    std::optional<std::string> base_url;
    std::optional<std::string> model;
    std::optional<std::string> api_key;
    std::optional<int> timeout_ms;
};

// The operator's provider settings, persisted in the store with the API key sealed. Read
// from the store for every draft, so a change made through one instance reaches all.
class ProviderConfig {
public:
    // Throws when a stored API key cannot be opened with this box's key.
    ProviderConfig(Store& store, const SecretBox& box);

    ProviderSettings current() const;
    // Writes only the changed fields, so changes made at once through several instances
    // each keep theirs; answers the settings as they stand after the change.
    ProviderSettings change(const ProviderChange& change);

private:
    ProviderSettings from_stored(const std::map<std::string, std::string>& stored) const;

    Store& store_;
    const SecretBox& box_;
};

}  // namespace pb::service
