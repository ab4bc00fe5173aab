#pragma once

#include "provider.h"
#include "secret_box.h"
#include "store.h"

#include <string_view>

namespace pb::service {

// The provider settings. Those saved through /config are kept in the store with the API
// key sealed, and read for every draft, so a change made through one instance reaches all.
// Until the first save, the settings the service was started with (flags, environment)
// apply; once /config has saved, it wins, clearing included.
class ProviderConfig {
public:
    // Throws when a stored API key cannot be opened with this box's key.
    ProviderConfig(Store& store, const SecretBox& box, ProviderSettings start_up = {});

    ProviderSettings current() const;
    // Where current() comes from: "config", "start-up", or "none" when nothing is set.
    std::string_view origin() const;
    void replace(const ProviderSettings& settings);

private:
    Store& store_;
    const SecretBox& box_;
    ProviderSettings start_up_;
};

}  // namespace pb::service
