#pragma once

#include "provider.h"
#include "secret_box.h"
#include "store.h"

#include <optional>
#include <string>
#include <string_view>

namespace pb::service {

// Fields to change in the provider settings; a field left empty (nullopt) keeps its value,
// an empty text clears it.
struct ProviderChange {
    std::optional<std::string> base_url;
    std::optional<std::string> model;
    std::optional<std::string> api_key;
    std::optional<int> timeout_ms;
};

// The settings with the change's fields over them, for trying them without saving.
ProviderSettings changed(ProviderSettings settings, const ProviderChange& change);

// The provider settings. Those saved through /config are kept in the store with the API
// key sealed, and read for every draft, so a change made through one instance reaches all.
// Until the first save, the settings the service was started with (flags, environment)
// apply; once /config has saved, it wins, clearing included.
class ProviderConfig {
public:
    // Throws when a stored API key cannot be opened with this box's key.
    ProviderConfig(Store& store, const SecretBox& box, ProviderSettings start_up = {});

    ProviderSettings current() const;
    // The same from settings rows already read (with other reads, in one snapshot).
    ProviderSettings from_stored(const std::map<std::string, std::string>& stored) const;
    // Where current() comes from: "config", "start-up", or "none" when nothing is set.
    std::string_view origin() const;
    // Writes only the changed fields, so changes made at once through several instances
    // each keep theirs (the first save also keeps the start-up values of the fields it does
    // not change); answers the settings as they stand after the change.
    ProviderSettings change(const ProviderChange& change);

private:
    Store& store_;
    const SecretBox& box_;
    ProviderSettings start_up_;
};

}  // namespace pb::service
