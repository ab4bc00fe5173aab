/*
 * Turns the argument list and environment into the service's start-up settings. parse_command_line
 * hands a leading migrate to its own parser. Otherwise it accepts each known option with exactly
 * one non-empty value after it, and the last occurrence wins. main then calls operator_password,
 * database_url, sealing_key and start_up_provider, each preferring a flag over an environment
 * variable; sealing_key takes the database URL so it can require a key for PostgreSQL. Every bad
 * input becomes a UsageError, which main answers with the usage text.
 */
#include "options.h"

#include "database.h"
#include "secret_box.h"

#include <charconv>
#include <fstream>

namespace pb::service {
namespace {

int parse_int(const std::string& text, int min, int max, const std::string& what)
{
    int value = 0;
    // from_chars must consume the whole text: "80x" stops early and fails the end check, while
    // "+80", " 80" and values beyond int fail to parse at all.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw UsageError(what + " must be a number from " + std::to_string(min) + " to " + std::to_string(max) +
                         ", not \"" + text + "\"");
    return value;
}

void parse_listen(const std::string& value, CommandLine& cli)
{
    // The last colon splits host from port, so an IPv6 host keeps its own colons: "[::1]:8787"
    // gives host "[::1]" and port 8787, and the brackets come off below. A leading colon, as in
    // ":8787", is refused.
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw UsageError("--listen takes HOST:PORT, as in 127.0.0.1:8787");
    std::string host = value.substr(0, colon);
    // Requiring more than two characters leaves "[]" as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    cli.host = host;
    // Port 0 is allowed; the usage text says it picks a free port.
    cli.port = parse_int(value.substr(colon + 1), 0, 65535, "the port");
}

CommandLine parse_migrate(const std::vector<std::string>& args)
{
    CommandLine cli;
    cli.migrate = true;
    // The loop starts at 1 to skip the word migrate itself; the options may come in any order, and
    // a repeat overwrites the earlier value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--from" && arg != "--to")
            throw UsageError("migrate: unknown option " + arg);
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw UsageError(arg + " needs a value");
        (arg == "--from" ? cli.migrate_from : cli.migrate_to) = args[++i];
    }
    if (cli.migrate_from.empty() || cli.migrate_to.empty())
        throw UsageError("migrate needs --from URL and --to URL");
    return cli;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_data)
{
    // migrate is recognised only as the first argument; anywhere else it is an unknown option.
    if (!args.empty() && args[0] == "migrate")
        return parse_migrate(args);
    CommandLine cli;
    cli.data_dir = default_data;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help is noted and parsing goes on, so an unknown option after --help still fails.
        if (arg == "--help" || arg == "-h") {
            cli.help = true;
            continue;
        }
        if (arg != "--listen" && arg != "--data" && arg != "--password-file" && arg != "--threads" &&
            arg != "--database" && arg != "--key-file" && arg != "--provider-url" && arg != "--provider-model" &&
            arg != "--provider-timeout")
            throw UsageError("unknown option " + arg);
        // An empty next argument counts as missing, so --data "" is refused rather than clearing
        // the folder.
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw UsageError(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--listen")
            parse_listen(value, cli);
        else if (arg == "--data")
            cli.data_dir = value;
        else if (arg == "--password-file")
            cli.password_file = value;
        else if (arg == "--database")
            cli.database = value;
        else if (arg == "--key-file")
            cli.key_file = value;
        else if (arg == "--provider-url")
            cli.provider_url = value;
        else if (arg == "--provider-model")
            cli.provider_model = value;
        else if (arg == "--provider-timeout")
            cli.provider_timeout_ms = parse_int(value, 100, 120000, "--provider-timeout");
        else
            cli.threads = parse_int(value, 1, 256, "--threads");
    }
    // Reached when --data was not given and default_data_dir found neither XDG_DATA_HOME nor HOME.
    if (cli.data_dir.empty())
        throw UsageError("no data folder: pass --data DIR (neither XDG_DATA_HOME nor HOME is set)");
    return cli;
}

std::filesystem::path default_data_dir(const char* xdg_data_home, const char* home)
{
    // An empty XDG_DATA_HOME is treated as unset.
    if (xdg_data_home && *xdg_data_home)
        return std::filesystem::path(xdg_data_home) / "parleybird-service";
    if (!home || !*home)
        return {};
#ifdef __APPLE__
    return std::filesystem::path(home) / "Library" / "Application Support" / "parleybird-service";
#else
    return std::filesystem::path(home) / ".local" / "share" / "parleybird-service";
#endif
}

std::string operator_password(const CommandLine& cli, const char* env_value)
{
    if (cli.password_file) {
        std::ifstream in(*cli.password_file);
        if (!in)
            throw UsageError("cannot read the password file " + cli.password_file->string());
        std::string line;
        // Only the first line is read, so later lines and the newline are ignored; a CRLF ending
        // also loses its carriage return.
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            throw UsageError("the password file " + cli.password_file->string() + " has an empty first line");
        return line;
    }
    // A named file wins even when the variable is set; an empty result leaves login disabled.
    return env_value ? std::string(env_value) : std::string();
}

std::string database_url(const CommandLine& cli, const char* env_value)
{
    // The flag wins over the variable, even when the variable is set.
    std::string url = cli.database.value_or(env_value ? env_value : "");
    if (!url.empty()) {
        try {
            // The URL is parsed only to check it; the caller gets the text unchanged.
            parse_database_url(url);
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
    }
    return url;
}

std::string sealing_key(const CommandLine& cli, const std::string& database_url, const char* env_value)
{
    try {
        // A named key file wins over the variable, and an empty variable counts as unset. Failures
        // to read or decode either one become usage errors.
        if (cli.key_file)
            return read_key_file(*cli.key_file);
        if (env_value && *env_value)
            return decode_key(env_value);
    } catch (const std::exception& e) {
        throw UsageError(e.what());
    }
    // With no key and a PostgreSQL URL, start-up stops; SQLite and an empty URL fall through to an
    // empty key.
    if (!database_url.empty() && parse_database_url(database_url).dialect == Dialect::postgresql)
        throw UsageError("with a PostgreSQL database, give the key that seals the provider's API key with "
                         "--key-file FILE or PARLEYBIRD_SECRET_KEY, the same on every instance "
                         "(make one with: head -c 32 /dev/urandom > FILE)");
    return {};
}

ProviderSettings start_up_provider(const CommandLine& cli, const char* key_env_value)
{
    ProviderSettings s;
    s.base_url = cli.provider_url;
    while (!s.base_url.empty() && s.base_url.back() == '/')
        s.base_url.pop_back();
    s.model = cli.provider_model;
    s.api_key = key_env_value ? key_env_value : "";
    // Without --provider-timeout, the ProviderSettings default stays.
    s.timeout_ms = cli.provider_timeout_ms.value_or(s.timeout_ms);
    if (!s.base_url.empty() && !valid_provider_url(s.base_url))
        throw UsageError("--provider-url must start with http:// or https:// and name a host, as in "
                         "https://api.openai.com/v1");
    // Both or neither must be given; a URL without a model, or a model without a URL, is refused.
    if (s.base_url.empty() != s.model.empty())
        throw UsageError("--provider-url and --provider-model go together");
    return s;
}

bool is_loopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string usage()
{
    return "usage: parleybird-service [--listen HOST:PORT] [--data DIR] [--database URL] [--key-file FILE]\n"
           "                          [--password-file FILE] [--threads N]\n"
           "                          [--provider-url URL --provider-model NAME] [--provider-timeout MS]\n"
           "       parleybird-service migrate --from sqlite:PATH --to postgresql://...\n"
           "\n"
           "The local reply-drafting service of parleybird.\n"
           "\n"
           "  --listen HOST:PORT    address to serve on (default 127.0.0.1:8787; port 0 picks a free one)\n"
           "  --data DIR            data folder (default $XDG_DATA_HOME/parleybird-service,\n"
           "                        else ~/.local/share/parleybird-service)\n"
           "  --database URL        sqlite:PATH or postgresql://USER@HOST:PORT/DB (default: SQLite in\n"
           "                        the data folder); without it PARLEYBIRD_DATABASE is used\n"
           "  --key-file FILE       the key that seals the provider's API key in the database: 32 bytes\n"
           "                        or their base64 text; without it PARLEYBIRD_SECRET_KEY (base64).\n"
           "                        Required with PostgreSQL, the same on every instance; with SQLite\n"
           "                        the default is the data folder's secret.key\n"
           "  --password-file FILE  operator password, first line of FILE; without it the\n"
           "                        PARLEYBIRD_SERVICE_PASSWORD environment variable is used.\n"
           "                        With neither, POST /login and /config are unavailable.\n"
           "  --threads N           request threads (default 16)\n"
           "  --provider-url URL    an OpenAI-compatible endpoint to draft with, as in\n"
           "                        https://api.openai.com/v1 or http://127.0.0.1:11434/v1 (Ollama);\n"
           "                        the offline composer covers every failure\n"
           "  --provider-model NAME the model to ask (needed with --provider-url)\n"
           "  --provider-timeout MS time limit of each provider request (default 8000)\n"
           "                        The provider's API key comes from PARLEYBIRD_PROVIDER_KEY.\n"
           "                        These apply until the operator saves settings through /config\n"
           "                        (or the app's \"drafting model\" section): from then on, /config wins.\n"
           "  -h, --help            this text\n"
           "\n"
           "migrate copies the accounts, keys, creators, fans, suggestions, feedback and win-back\n"
           "drips of one database into another; run again, it copies nothing twice.\n";
}

}  // namespace pb::service
