// The real executable: flags, start-up line, operator password from the environment,
// private data files and a clean stop on SIGTERM.
#include "harness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>

extern char** environ;

namespace pb::service::testing {
namespace {

struct Child {
    pid_t pid = -1;
    FILE* err = nullptr;  // the child's stderr
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {})
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all = {PB_SERVICE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e; ++e)
        env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    Child child;
    const int rc = posix_spawn(&child.pid, PB_SERVICE_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (rc != 0)
        throw std::runtime_error("posix_spawn failed");
    child.err = fdopen(pipe_fds[0], "r");
    return child;
}

std::string read_line(FILE* in)
{
    char buffer[512];
    return std::fgets(buffer, sizeof buffer, in) ? std::string(buffer) : std::string();
}

int wait_exit(const Child& child)
{
    int status = 0;
    waitpid(child.pid, &status, 0);
    std::fclose(child.err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Binary, ServesUntilSigterm)
{
    TempDir dir;
    const auto data = dir.path() / "data";
    Child child = spawn({"--listen", "127.0.0.1:0", "--data", data.string()}, {"PARLEYBIRD_SERVICE_PASSWORD=op-pass"});
    const std::string first = read_line(child.err);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+) )"))) << first;
    httplib::Client client("127.0.0.1", std::stoi(m[1].str()));

    const auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    const auto login = client.Post("/login", R"({"password": "op-pass"})", "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200) << login->body;
    EXPECT_EQ(read_line(child.err).rfind("GET /health 200 ", 0), 0u);

    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(data / "service.db").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    kill(child.pid, SIGTERM);
    EXPECT_EQ(wait_exit(child), 0);
}

TEST(Binary, HelpAndMistakes)
{
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string first_line;
    };
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"--bogus"}, 2, "parleybird-service: unknown option --bogus\n"},
        {{"--password-file", "/nonexistent/pw"}, 2, "parleybird-service: cannot read the password file /nonexistent/pw\n"},
    };
    for (const Case& c : cases) {
        Child child = spawn(c.args);
        EXPECT_EQ(read_line(child.err), c.first_line) << c.args[0];
        EXPECT_EQ(wait_exit(child), c.exit_code) << c.args[0];
    }
}

TEST(Binary, ABusyPortIsReportedAndFails)
{
    TestService running;
    TempDir dir;
    Child child = spawn({"--listen", "127.0.0.1:" + std::to_string(running.port()), "--data", dir.path().string()});
    EXPECT_NE(read_line(child.err).find("cannot listen on 127.0.0.1:" + std::to_string(running.port())),
              std::string::npos);
    EXPECT_EQ(wait_exit(child), 1);
}

}  // namespace
}  // namespace pb::service::testing
