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

}  // namespace
}  // namespace pb::service
