#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pb::service {

// Seals secrets the service must be able to read back (the provider's API key) with a
// key kept in its own owner-only file, so a copy of the database alone reveals nothing.
class SecretBox {
public:
    // Reads the key file, creating it (mode 0600) on first use.
    explicit SecretBox(const std::filesystem::path& key_file);
    ~SecretBox();
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    std::string seal(std::string_view plain) const;
    // Empty when the text was not sealed with this key.
    std::optional<std::string> open(std::string_view sealed) const;

private:
    std::string key_;
};

}  // namespace pb::service
