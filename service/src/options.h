#pragma once

#include "provider.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pb::service {

struct CommandLine {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> password_file;
    std::optional<std::string> database;
    std::optional<std::filesystem::path> key_file;
    int threads = 16;
    std::string provider_url;
    std::string provider_model;
    std::optional<int> provider_timeout_ms;
    bool help = false;
    // `parleybird-service migrate --from URL --to URL`
    bool migrate = false;
    std::string migrate_from;
    std::string migrate_to;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// args without the program name; default_data is used when --data is not given.
CommandLine parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_data);

// The per-user data folder: $XDG_DATA_HOME/parleybird-service, else
// ~/.local/share/parleybird-service (~/Library/Application Support/... on macOS).
std::filesystem::path default_data_dir(const char* xdg_data_home, const char* home);

// The operator password: the first line of --password-file, else the environment
// variable's value; empty when neither is given (login is then disabled).
std::string operator_password(const CommandLine& cli, const char* env_value);

// --database, else the environment variable's value; empty: SQLite in the data folder.
std::string database_url(const CommandLine& cli, const char* env_value);

// The sealing key: from --key-file, else the environment variable (base64); empty when
// neither is given, which only SQLite allows (its data folder then keeps the key).
std::string sealing_key(const CommandLine& cli, const std::string& database_url, const char* env_value);

// The provider the service starts with: --provider-url, --provider-model and
// --provider-timeout, with the API key from the environment variable (never a flag: the
// process list shows flags to every user). Saving through /config overrides all of it.
ProviderSettings start_up_provider(const CommandLine& cli, const char* key_env_value);

bool is_loopback(const std::string& host);

std::string usage();

constexpr const char* password_env = "PARLEYBIRD_SERVICE_PASSWORD";
constexpr const char* database_env = "PARLEYBIRD_DATABASE";
constexpr const char* key_env = "PARLEYBIRD_SECRET_KEY";
constexpr const char* provider_key_env = "PARLEYBIRD_PROVIDER_KEY";

}  // namespace pb::service
