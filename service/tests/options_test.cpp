#include "harness.h"
#include "options.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pb::service {
namespace {

TEST(CommandLine, DefaultsAndFlags)
{
    const CommandLine d = parse_command_line({}, "/home/u/.local/share/parleybird-service");
    EXPECT_EQ(d.host, "127.0.0.1");
    EXPECT_EQ(d.port, 8787);
    EXPECT_EQ(d.data_dir, "/home/u/.local/share/parleybird-service");
    EXPECT_FALSE(d.password_file.has_value());

    const CommandLine c = parse_command_line(
        {"--listen", "0.0.0.0:9000", "--data", "/srv/pb", "--password-file", "/etc/pb.pw", "--threads", "4"}, "/x");
    EXPECT_EQ(c.host, "0.0.0.0");
    EXPECT_EQ(c.port, 9000);
    EXPECT_EQ(c.data_dir, "/srv/pb");
    EXPECT_EQ(c.password_file, std::filesystem::path("/etc/pb.pw"));
    EXPECT_EQ(c.threads, 4);
    EXPECT_EQ(parse_command_line({"--listen", "[::1]:8787"}, "/x").host, "::1");
    EXPECT_TRUE(parse_command_line({"--help"}, "/x").help);
}

TEST(CommandLine, Mistakes)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "1"},          {"--listen"},           {"--listen", "8787"}, {"--listen", "host:99999"},
        {"--listen", "host:80x"}, {"--threads", "0"},     {"--data", ""},       {"extra"},
    };
    for (const auto& args : cases)
        EXPECT_THROW(parse_command_line(args, "/x"), UsageError) << args[0];
    EXPECT_THROW(parse_command_line({}, ""), UsageError);
}

TEST(CommandLine, DataFolderDefault)
{
    EXPECT_EQ(default_data_dir("/xdg", "/home/u"), "/xdg/parleybird-service");
    EXPECT_EQ(default_data_dir("", "/home/u"), "/home/u/.local/share/parleybird-service");
    EXPECT_EQ(default_data_dir(nullptr, nullptr), "");
}

TEST(CommandLine, PasswordFromFileOrEnvironment)
{
    testing::TempDir dir;
    const auto file = dir.path() / "pw";
    std::ofstream(file) << "s3cret pass\r\nsecond line\n";
    CommandLine with_file;
    with_file.password_file = file;
    EXPECT_EQ(operator_password(with_file, "from-env"), "s3cret pass");
    EXPECT_EQ(operator_password(CommandLine{}, "from-env"), "from-env");
    EXPECT_EQ(operator_password(CommandLine{}, nullptr), "");

    std::ofstream(dir.path() / "empty") << "\n";
    with_file.password_file = dir.path() / "empty";
    EXPECT_THROW(operator_password(with_file, nullptr), UsageError);
    with_file.password_file = dir.path() / "missing";
    EXPECT_THROW(operator_password(with_file, nullptr), UsageError);
}

TEST(CommandLine, DatabaseAndSealingKey)
{
    const CommandLine c = parse_command_line({"--database", "postgresql://pb@db/pb", "--key-file", "/etc/pb.key"}, "/x");
    EXPECT_EQ(database_url(c, "sqlite:/from/env.db"), "postgresql://pb@db/pb");
    EXPECT_EQ(database_url(CommandLine{}, "sqlite:/from/env.db"), "sqlite:/from/env.db");
    EXPECT_EQ(database_url(CommandLine{}, nullptr), "");
    CommandLine bad;
    bad.database = "mysql://db";
    EXPECT_THROW(database_url(bad, nullptr), UsageError);

    testing::TempDir dir;
    const std::string raw(32, '\x07');
    const std::string base64 = "BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc=";
    std::ofstream(dir.path() / "raw.key", std::ios::binary) << raw;
    std::ofstream(dir.path() / "text.key") << base64 << "\n";
    std::ofstream(dir.path() / "short.key") << "too short";
    CommandLine with_file;
    for (const char* file : {"raw.key", "text.key"}) {
        with_file.key_file = dir.path() / file;
        EXPECT_EQ(sealing_key(with_file, "postgresql://db/pb", nullptr), raw) << file;
    }
    with_file.key_file = dir.path() / "short.key";
    EXPECT_THROW(sealing_key(with_file, "", nullptr), UsageError);
    with_file.key_file = dir.path() / "missing.key";
    EXPECT_THROW(sealing_key(with_file, "", nullptr), UsageError);

    EXPECT_EQ(sealing_key(CommandLine{}, "postgresql://db/pb", base64.c_str()), raw);
    EXPECT_THROW(sealing_key(CommandLine{}, "", "bm90IDMyIGJ5dGVz"), UsageError);
    // SQLite may keep its key in the data folder; PostgreSQL instances must be given one.
    EXPECT_EQ(sealing_key(CommandLine{}, "", nullptr), "");
    EXPECT_EQ(sealing_key(CommandLine{}, "sqlite:/srv/pb.db", nullptr), "");
    EXPECT_THROW(sealing_key(CommandLine{}, "postgresql://db/pb", nullptr), UsageError);
}

TEST(CommandLine, Migrate)
{
    const CommandLine m = parse_command_line({"migrate", "--from", "sqlite:/a.db", "--to", "postgresql://db/pb"}, "/x");
    EXPECT_TRUE(m.migrate);
    EXPECT_EQ(m.migrate_from, "sqlite:/a.db");
    EXPECT_EQ(m.migrate_to, "postgresql://db/pb");
    const std::vector<std::vector<std::string>> mistakes = {
        {"migrate"}, {"migrate", "--from", "sqlite:/a.db"}, {"migrate", "--to", "x", "--data", "/d"}, {"migrate", "--from"}};
    for (const auto& args : mistakes)
        EXPECT_THROW(parse_command_line(args, "/x"), UsageError) << args.size();
}

TEST(CommandLine, ProviderAtStartUp)
{
    const CommandLine cli = parse_command_line(
        {"--provider-url", "http://127.0.0.1:11434/v1/", "--provider-model", "llama3.1", "--provider-timeout", "20000"},
        "/x");
    const ProviderSettings s = start_up_provider(cli, "sk-env");
    EXPECT_EQ(s.base_url, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(s.model, "llama3.1");
    EXPECT_EQ(s.api_key, "sk-env");
    EXPECT_EQ(s.timeout_ms, 20000);
    EXPECT_FALSE(start_up_provider(parse_command_line({}, "/x"), nullptr).configured());

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--provider-url", "ollama:11434", "--provider-model", "m"},
         "--provider-url must start with http:// or https:// and name a host, as in https://api.openai.com/v1"},
        {{"--provider-url", "http://h/v1"}, "--provider-url and --provider-model go together"},
        {{"--provider-model", "m"}, "--provider-url and --provider-model go together"},
    };
    for (const Case& c : cases) {
        try {
            start_up_provider(parse_command_line(c.args, "/x"), nullptr);
            ADD_FAILURE() << c.args[0] << " was taken";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
    EXPECT_THROW(parse_command_line({"--provider-timeout", "50"}, "/x"), UsageError);
}

}  // namespace
}  // namespace pb::service
