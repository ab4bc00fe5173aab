/*
 * Makes random keys and ids, hashes API keys and guards the operator password, all with libsodium,
 * which init_sodium must set up before any other call here. Keys are URL-safe base64 of random
 * bytes after a prefix. Ids are 12 bytes in lowercase hex after a prefix, either all random or led
 * by a big-endian millisecond timestamp. The password is hashed with crypto_pwhash_str, and the
 * caller's copy is wiped.
 */
#include "keys.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace pb::service {
namespace {

std::string random_text(std::string_view prefix, std::size_t bytes)
{
    std::array<unsigned char, 32> raw{};
    // bytes must be at most 32, the size of raw; 32 bytes encode to 43 base64 characters, which
    // fit in encoded with the terminator.
    randombytes_buf(raw.data(), bytes);
    std::array<char, 64> encoded{};
    sodium_bin2base64(encoded.data(), encoded.size(), raw.data(), bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return std::string(prefix) + encoded.data();
}

}  // namespace

void init_sodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string random_key(std::string_view prefix)
{
    return random_text(prefix, 32);
}

namespace {

std::string hex_id(std::string_view prefix, const std::array<unsigned char, 12>& raw)
{
    std::array<char, 2 * 12 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    return std::string(prefix) + hex.data();
}

}  // namespace

std::string random_id(std::string_view prefix)
{
    std::array<unsigned char, 12> raw{};
    randombytes_buf(raw.data(), raw.size());
    return hex_id(prefix, raw);
}

std::string time_ordered_id(std::string_view prefix, std::chrono::system_clock::time_point now)
{
    const auto ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    std::array<unsigned char, 12> raw{};
    // Byte i takes bits from 8*(5-i) up, so the low 48 bits of the millisecond count are stored
    // most significant first and the hex ids sort by time.
    for (int i = 0; i < 6; ++i)
        raw[static_cast<std::size_t>(i)] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
    // 48 random bits: two instances making ids in the same millisecond do not collide.
    randombytes_buf(raw.data() + 6, 6);
    return hex_id(prefix, raw);
}

std::string key_hash(std::string_view key)
{
    std::string out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
    return out;
}

std::string mask_secret(std::string_view secret)
{
    // Below 12 bytes, four characters would be a third or more of the secret, so only the ellipsis
    // is shown.
    if (secret.size() < 12)
        return "…";
    return "…" + std::string(secret.substr(secret.size() - 4));
}

PasswordHash::PasswordHash(std::string& password)
{
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const int rc = crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The plain text is wiped before the result is checked, so it is cleared even when hashing
    // fails.
    sodium_memzero(password.data(), password.size());
    password.clear();
    if (rc != 0)
        throw std::runtime_error("not enough memory to hash the operator password");
    hash_ = out.data();
}

bool PasswordHash::verify(std::string_view password) const
{
    // A default-constructed hash rejects every password, an empty one included.
    return is_set() && crypto_pwhash_str_verify(hash_.c_str(), password.data(), password.size()) == 0;
}

}  // namespace pb::service
