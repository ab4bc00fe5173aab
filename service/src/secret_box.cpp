/*
 * Holds a libsodium secretbox key and uses it to seal and open short secrets as base64 text. The
 * key comes from a file made on first use, from an operator's file of raw or base64 bytes, or from
 * base64 text. Each source is checked for exactly crypto_secretbox_KEYBYTES bytes. A sealed value
 * is the base64 of the nonce followed by the MAC and ciphertext, so open can split it without a
 * stored length. Temporary copies of key bytes are wiped with sodium_memzero.
 */
#include "secret_box.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace pb::service {
namespace {

std::string create_key(const std::filesystem::path& file)
{
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // O_EXCL makes creation fail, instead of overwriting, if a file appeared after the existence
    // check. Mode 0600 limits it to the owner.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create key file " + file.string());
    // fsync runs before close so the key is on disk before anything is sealed with it. A short
    // write counts as a failure.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write key file " + file.string());
    return key;
}

}  // namespace

std::string load_or_create_key_file(const std::filesystem::path& file)
{
    std::error_code ec;
    // An error while checking also counts as "does not exist", and the exclusive create then
    // reports it.
    if (!std::filesystem::exists(file, ec))
        return create_key(file);
    std::string key = read_key_file(file);
    if (key.size() != crypto_secretbox_KEYBYTES)
        throw std::runtime_error("key file " + file.string() + " is damaged; remove it and set the provider key again");
    return key;
}

std::string read_key_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the key file " + file.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exactly 32 bytes are taken as a raw key. Any other length is read as base64, so a
    // 44-character text with a trailing newline also works.
    if (bytes.size() == crypto_secretbox_KEYBYTES)
        return bytes;
    try {
        std::string key = decode_key(bytes);
        sodium_memzero(bytes.data(), bytes.size());
        return key;
    } catch (const std::invalid_argument&) {
        sodium_memzero(bytes.data(), bytes.size());
        throw std::runtime_error("the key file " + file.string() +
                                 " must hold 32 bytes or their base64 text (make one with: head -c 32 /dev/urandom > FILE)");
    }
}

std::string decode_key(std::string_view base64)
{
    // One byte of spare room lets an over-long decode show up as a wrong length, rather than a
    // buffer too small for it.
    std::string key(crypto_secretbox_KEYBYTES + 1, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Spaces, tabs and line ends are ignored. The end check rejects trailing characters that are
    // not base64, and the length check requires exactly 32 bytes.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), base64.data(), base64.size(),
                          " \t\r\n", &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != base64.data() + base64.size() || length != crypto_secretbox_KEYBYTES) {
        sodium_memzero(key.data(), key.size());
        throw std::invalid_argument("a sealing key is the base64 text of 32 bytes (as from: head -c 32 /dev/urandom | base64)");
    }
    key.resize(length);
    return key;
}

SecretBox::SecretBox(std::string& key)
{
    // A key of the wrong size throws before anything is copied or wiped, so the caller's string is
    // left as it was.
    if (key.size() != crypto_secretbox_KEYBYTES)
        throw std::invalid_argument("a sealing key has 32 bytes");
    key_ = key;
    sodium_memzero(key.data(), key.size());
    key.clear();
}

SecretBox::~SecretBox()
{
    sodium_memzero(key_.data(), key_.size());
}

std::string SecretBox::seal(std::string_view plain) const
{
    // Layout: a random nonce, then the MAC and ciphertext. For a 16-byte secret that is 24 + 16 +
    // 16 = 56 bytes, which encode to 76 base64 characters.
    std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), out.data(), reinterpret_cast<const unsigned char*>(key_.data()));
    // ENCODED_LEN includes the terminating NUL, so the string is cut at the first NUL to drop it.
    std::string encoded(sodium_base64_ENCODED_LEN(out.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), out.data(), out.size(), sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.find('\0'));
    return encoded;
}

std::optional<std::string> SecretBox::open(std::string_view sealed) const
{
    // The base64 text is always longer than what it decodes to, so sealed.size() is enough room.
    std::vector<unsigned char> raw(sealed.size());
    std::size_t length = 0;
    // Whitespace is not ignored here, and anything shorter than a nonce plus a MAC cannot be a
    // sealed value.
    if (sodium_base642bin(raw.data(), raw.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The MAC check fails for a different key or for altered text, and both cases give nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), raw.data() + crypto_secretbox_NONCEBYTES,
                                   length - crypto_secretbox_NONCEBYTES, raw.data(),
                                   reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        return std::nullopt;
    return plain;
}

}  // namespace pb::service
