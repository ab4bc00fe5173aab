#pragma once

#include "provider.h"
#include "secret_box.h"
#include "store.h"

namespace pb::service {

// The operator's provider settings, persisted in the store with the API key sealed. Read
// from the store for every draft, so a change made through one instance reaches all.
class ProviderConfig {
public:
    // Throws when a stored API key cannot be opened with this box's key.
    ProviderConfig(Store& store, const SecretBox& box);

    ProviderSettings current() const;
    void replace(const ProviderSettings& settings);

private:
    Store& store_;
    const SecretBox& box_;
};

}  // namespace pb::service
