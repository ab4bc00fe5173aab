#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pb::service {

// Seals secrets the service must be able to read back (the provider's API key) with a
// key kept outside the database, so a copy of the database alone reveals nothing.
class SecretBox {
public:
    // key: crypto_secretbox_KEYBYTES (32) bytes; wiped here once copied.
    explicit SecretBox(std::string& key);
    ~SecretBox();
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    std::string seal(std::string_view plain) const;
    // Empty when the text was not sealed with this key.
    std::optional<std::string> open(std::string_view sealed) const;

private:
    std::string key_;
};

// The key in the data folder's own owner-only file, made (mode 0600) on first use.
std::string load_or_create_key_file(const std::filesystem::path& file);
// A key the operator gives: a file of 32 raw bytes or of their base64 text.
std::string read_key_file(const std::filesystem::path& file);
// 32 bytes from base64 text (as in an environment variable); throws std::invalid_argument.
std::string decode_key(std::string_view base64);

}  // namespace pb::service
