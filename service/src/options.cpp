#include "options.h"

#include <charconv>
#include <fstream>

namespace pb::service {
namespace {

int parse_int(const std::string& text, int min, int max, const std::string& what)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw UsageError(what + " must be a number from " + std::to_string(min) + " to " + std::to_string(max) +
                         ", not \"" + text + "\"");
    return value;
}

void parse_listen(const std::string& value, CommandLine& cli)
{
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw UsageError("--listen takes HOST:PORT, as in 127.0.0.1:8787");
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    cli.host = host;
    cli.port = parse_int(value.substr(colon + 1), 0, 65535, "the port");
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_data)
{
    CommandLine cli;
    cli.data_dir = default_data;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            cli.help = true;
            continue;
        }
        if (arg != "--listen" && arg != "--data" && arg != "--password-file" && arg != "--threads")
            throw UsageError("unknown option " + arg);
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw UsageError(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--listen")
            parse_listen(value, cli);
        else if (arg == "--data")
            cli.data_dir = value;
        else if (arg == "--password-file")
            cli.password_file = value;
        else
            cli.threads = parse_int(value, 1, 256, "--threads");
    }
    if (cli.data_dir.empty())
        throw UsageError("no data folder: pass --data DIR (neither XDG_DATA_HOME nor HOME is set)");
    return cli;
}

std::filesystem::path default_data_dir(const char* xdg_data_home, const char* home)
{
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
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            throw UsageError("the password file " + cli.password_file->string() + " has an empty first line");
        return line;
    }
    return env_value ? std::string(env_value) : std::string();
}

bool is_loopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string usage()
{
    return "usage: parleybird-service [--listen HOST:PORT] [--data DIR] [--password-file FILE] [--threads N]\n"
           "\n"
           "The local reply-drafting service of parleybird.\n"
           "\n"
           "  --listen HOST:PORT    address to serve on (default 127.0.0.1:8787; port 0 picks a free one)\n"
           "  --data DIR            data folder (default $XDG_DATA_HOME/parleybird-service,\n"
           "                        else ~/.local/share/parleybird-service)\n"
           "  --password-file FILE  operator password, first line of FILE; without it the\n"
           "                        PARLEYBIRD_SERVICE_PASSWORD environment variable is used.\n"
           "                        With neither, POST /login and /config are unavailable.\n"
           "  --threads N           request threads (default 16)\n"
           "  -h, --help            this text\n";
}

}  // namespace pb::service
