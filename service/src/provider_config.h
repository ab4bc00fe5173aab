#pragma once

#include "provider.h"
#include "secret_box.h"
#include "store.h"

#include <mutex>

namespace pb::service {

// The operator's provider settings: kept in memory for every draft, persisted in the
// store with the API key sealed.
class ProviderConfig {
public:
    ProviderConfig(Store& store, const SecretBox& box);

    ProviderSettings current() const;
    void replace(const ProviderSettings& settings);

private:
    Store& store_;
    const SecretBox& box_;
    mutable std::mutex mutex_;
    ProviderSettings settings_;
};

}  // namespace pb::service
