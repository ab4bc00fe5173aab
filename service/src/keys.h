#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pb::service {

// Calls sodium_init() once; every other function here needs it.
void init_sodium();

// Prefix followed by 32 random bytes in URL-safe base64 (no padding).
std::string random_key(std::string_view prefix);
// Short random id for records the client addresses (suggestions, drips).
std::string random_id(std::string_view prefix);
// The same length, its first half the time in milliseconds: ids made one after another
// sort together, so adding one touches the last page of their index rather than any.
std::string time_ordered_id(std::string_view prefix, std::chrono::system_clock::time_point now);
// BLAKE2b-256 of an API key. Keys are 256-bit random, so a fast hash is enough to make
// a stolen database useless for authentication.
std::string key_hash(std::string_view key);
// "…" and the last four characters; short secrets show nothing of themselves.
std::string mask_secret(std::string_view secret);

// The operator password, kept only as an argon2id hash; the plain text is wiped.
class PasswordHash {
public:
    PasswordHash() = default;
    explicit PasswordHash(std::string& password);
    bool is_set() const { return !hash_.empty(); }
    bool verify(std::string_view password) const;

private:
    std::string hash_;
};

}  // namespace pb::service
