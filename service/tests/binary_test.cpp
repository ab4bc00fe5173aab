// The real executable: flags, start-up line, operator password from the environment,
// private data files and a clean stop on SIGTERM.
#include "harness.h"
#include "stand_in_provider.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

// Declared so spawn can copy the parent's whole environment after the test's extra variables.
extern char** environ;

namespace pb::service::testing {
namespace {

// A running service process together with the read end of the pipe that carries its stderr.
// wait_exit reaps the process, joins drain if it was started, and closes err.
struct Child {
    pid_t pid = -1;
    FILE* err = nullptr;  // the child's stderr
    std::thread drain;    // once started, reads the rest of stderr so the child never blocks on it
};

// stdout_too: the child's stdout goes into the same pipe as its stderr.
Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
            bool stdout_too = false)
{
    // The pipe's write end becomes the child's stderr, and also its stdout when stdout_too is set.
    // Otherwise stdout goes to /dev/null, so output there never needs a reader. The read end is
    // closed in the child, so only the parent holds it.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    if (stdout_too)
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // argv[0] is the binary path compiled in as PB_SERVICE_BINARY. The char pointers point into
    // all and env_text, so both vectors must stay alive until posix_spawn returns.
    std::vector<std::string> all = {PB_SERVICE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The test's extra variables go ahead of the inherited environment in the child's list.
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
    // The parent closes its copy of the write end straight after spawning. If it kept it, the read
    // end would never reach end-of-file when the child exits, and the read-until-empty loops in
    // the --help and migrate tests would never end.
    close(pipe_fds[1]);
    if (rc != 0)
        throw std::runtime_error("posix_spawn failed");
    // fdopen wraps the read end in a FILE, so read_line can take one line at a time with fgets.
    child.err = fdopen(pipe_fds[0], "r");
    return child;
}

std::string base64(const std::string& bytes)
{
    // The buffer is sized with libsodium's length macro, which counts the terminating NUL.
    // Resizing at the first NUL drops that byte. The result carries the raw secret key in an
    // environment variable.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.find('\0'));
    return out;
}

// Reads up to and including a newline, at most 511 bytes. End-of-file or an error gives an empty
// string, which the callers' loops treat as the end.
std::string read_line(FILE* in)
{
    char buffer[512];
    return std::fgets(buffer, sizeof buffer, in) ? std::string(buffer) : std::string();
}

// Blocks until the child ends, then joins the drain thread, which stops once the pipe reaches
// end-of-file, and only then closes the stream that thread reads. Returns the exit code, or -1
// when the child died from a signal.
int wait_exit(Child& child)
{
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.drain.joinable())
        child.drain.join();
    std::fclose(child.err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The port from the start-up line; the rest of the log is drained from then on.
int listening_port(Child& child)
{
    // Only the first stderr line is parsed. With port 0 in the listen address the bound port
    // appears only in this line, and that number is returned.
    const std::string first = read_line(child.err);
    std::smatch m;
    if (!std::regex_search(first, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+) )")))
        throw std::runtime_error("no start-up line: " + first);
    // Nobody reads the log after the start-up line, so this thread keeps consuming it. Without it
    // a chatty child could fill the pipe buffer and stall on a log write. The thread ends at
    // end-of-file, which comes once the child exits.
    child.drain = std::thread([err = child.err] {
        char buffer[4096];
        while (std::fread(buffer, 1, sizeof buffer, err) > 0) {
        }
    });
    return std::stoi(m[1].str());
}

// An instance on the database of this run (with SQLite, given by URL, not by default).
std::vector<std::string> instance_args(const TestDatabase& db, const std::filesystem::path& data)
{
    // Port 0 asks for any free port. Instances get separate data directories but share this run's
    // database URL and key file, which is what lets two of them serve one database.
    return {"--listen", "127.0.0.1:0", "--data", data.string(), "--database", db.url(),
            "--key-file", db.key_file().string()};
}

TEST(Binary, ServesUntilSigterm)
{
    TempDir dir;
    const auto data = dir.path() / "data";
    // With PostgreSQL in this run, the database and key come from the environment.
    TestDatabase db;
    // The operator password comes only from the environment here. With SQLite no --database is
    // given, so the service makes its database under data, and the permission check below inspects
    // that file.
    std::vector<std::string> env = {"PARLEYBIRD_SERVICE_PASSWORD=op-pass"};
    if (TestDatabase::postgres()) {
        env.push_back("PARLEYBIRD_DATABASE=" + db.url());
        env.push_back("PARLEYBIRD_SECRET_KEY=" + base64(db.key()));
    }
    Child child = spawn({"--listen", "127.0.0.1:0", "--data", data.string()}, env);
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
    // No drain thread is started here, so the test reads the log itself. The /health entry is the
    // line right after the start-up line, since /health was the first request served.
    EXPECT_EQ(read_line(child.err).rfind("GET /health 200 ", 0), 0u);

    namespace fs = std::filesystem;
    // Masking with perms::all keeps only permission bits, so the data directory must be exactly
    // owner read, write and execute. With SQLite the database file must grant nothing to group or
    // others.
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    if (!TestDatabase::postgres()) {
        EXPECT_EQ(fs::status(data / "service.db").permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none);
    }

    // SIGTERM must end in a normal exit with status 0. A death by the signal would make wait_exit
    // return -1.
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
    // Each case gives the exact first stderr line and the exit code. --help exits 0 with stderr
    // empty, because its text goes to the discarded stdout. Usage mistakes exit 2, and a migrate
    // whose source does not exist exits 1.
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"--bogus"}, 2, "parleybird-service: unknown option --bogus\n"},
        {{"--password-file", "/nonexistent/pw"}, 2, "parleybird-service: cannot read the password file /nonexistent/pw\n"},
        {{"--database", "mysql://db"}, 2, "parleybird-service: the database must be sqlite:PATH or a postgresql:// URL\n"},
        {{"--database", "postgresql://127.0.0.1:1/pb"},
         2,
         "parleybird-service: with a PostgreSQL database, give the key that seals the provider's API key with "
         "--key-file FILE or PARLEYBIRD_SECRET_KEY, the same on every instance (make one with: head -c 32 "
         "/dev/urandom > FILE)\n"},
        {{"--provider-url", "http://127.0.0.1:11434/v1"}, 2,
         "parleybird-service: --provider-url and --provider-model go together\n"},
        {{"migrate", "--from", "sqlite:/nonexistent/local.db", "--to", "sqlite:/nonexistent/other.db"},
         1,
         "parleybird-service: no database at /nonexistent/local.db\n"},
    };
    for (const Case& c : cases) {
        Child child = spawn(c.args);
        EXPECT_EQ(read_line(child.err), c.first_line) << c.args[0];
        EXPECT_EQ(wait_exit(child), c.exit_code) << c.args[0];
    }
}

// An operator who runs the service headless sets the provider with flags and the key in the
// environment; --help says so, and that /config wins once saved.
TEST(Binary, ProviderFromFlagsAndEnvironment)
{
    // stdout_too merges the help text into the pipe, and the loop reads until end-of-file to
    // collect all of it.
    Child help = spawn({"--help"}, {}, true);
    std::string text;
    for (std::string line = read_line(help.err); !line.empty(); line = read_line(help.err))
        text += line;
    EXPECT_EQ(wait_exit(help), 0);
    for (const char* part : {"--provider-url URL", "--provider-model NAME", "PARLEYBIRD_PROVIDER_KEY", "/config wins"})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    StandInProvider provider;
    // The provider answers every completion with a JSON array holding one draft. Its base URL
    // becomes --provider-url.
    provider.answer_content(R"(["hi from the flags' model?"])");
    TempDir dir;
    TestDatabase db;
    std::vector<std::string> args = instance_args(db, dir.path() / "data");
    args.insert(args.end(), {"--provider-url", provider.base_url(), "--provider-model", "flag-model"});
    Child child = spawn(args, {"PARLEYBIRD_SERVICE_PASSWORD=op-pass", "PARLEYBIRD_PROVIDER_KEY=sk-env-key-4321"});
    httplib::Client client("127.0.0.1", listening_port(child));
    const auto login = client.Post("/login", R"({"password": "op-pass"})", "application/json");
    ASSERT_TRUE(login);
    const httplib::Headers auth = {{"Authorization", "Bearer " + Json::parse(login->body)["token"].get<std::string>()}};

    const auto config = client.Get("/config", auth);
    ASSERT_TRUE(config);
    const Json shown = Json::parse(config->body);
    // origin "start-up" shows the settings came from the flags and environment. The key is shown
    // only as an ellipsis and its last four characters.
    EXPECT_EQ(shown["origin"], "start-up");
    EXPECT_EQ(shown["provider"]["model"], "flag-model");
    EXPECT_EQ(shown["provider"]["api_key"], "…4321");

    ASSERT_TRUE(client.Post("/creators", auth, R"({"id": "c1", "name": "Mia"})", "application/json"));
    const auto drafted =
        client.Post("/suggest", auth, R"({"creator_id": "c1", "fan_message": "hey", "n": 1})", "application/json");
    ASSERT_TRUE(drafted);
    // source "model" shows the draft came from the provider. The last request the provider
    // received carried the key from the environment as a Bearer token.
    EXPECT_EQ(Json::parse(drafted->body)["variants"][0]["source"], "model") << drafted->body;
    EXPECT_EQ(provider.requests().back().authorization, "Bearer sk-env-key-4321");

    kill(child.pid, SIGTERM);
    EXPECT_EQ(wait_exit(child), 0);
}

TEST(Binary, ABusyPortIsReportedAndFails)
{
    // A running TestService already holds a port. Starting the binary on that same address must
    // print an error naming it and exit with code 1.
    TestService running;
    TempDir dir;
    Child child = spawn({"--listen", "127.0.0.1:" + std::to_string(running.port()), "--data", dir.path().string()});
    EXPECT_NE(read_line(child.err).find("cannot listen on 127.0.0.1:" + std::to_string(running.port())),
              std::string::npos);
    EXPECT_EQ(wait_exit(child), 1);
}

// Two instances on one database; one is killed (SIGKILL) while it writes. Every write it
// answered is there for the other, which answers throughout and keeps writing.
TEST(Binary, AKilledInstanceLosesNoAnsweredWriteAndTheOtherKeepsAnswering)
{
    TestDatabase db;
    TempDir dir;
    // Both instances share one database. The first one spawned is the one that gets killed.
    Child doomed = spawn(instance_args(db, dir.path() / "a"));
    const int doomed_port = listening_port(doomed);
    Child survivor = spawn(instance_args(db, dir.path() / "b"));
    const int survivor_port = listening_port(survivor);

    httplib::Client a("127.0.0.1", doomed_port);
    httplib::Client b("127.0.0.1", survivor_port);
    // The account and creator are made through the survivor before any writer starts, so they
    // exist no matter when the kill lands.
    const auto registered = b.Post("/register", R"({"name": null})", "application/json");
    ASSERT_TRUE(registered);
    const std::string key = Json::parse(registered->body)["api_key"];
    const httplib::Headers auth = {{"Authorization", "Bearer " + key}};
    ASSERT_EQ(b.Post("/creators", auth, R"({"id": "c1", "name": "C"})", "application/json")->status, 200);

    std::mutex mutex;
    std::vector<std::string> answered_keys;
    std::vector<std::string> answered_suggestions;
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    // Four threads send to the instance that will be killed. Each alternates /suggest and
    // /register, and adding w staggers which one a thread starts with. Fan ids cycle through seven
    // values, so early suggestions create fans and later ones reuse them.
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            httplib::Client client("127.0.0.1", doomed_port);
            for (int i = 0; !stop; ++i) {
                const bool suggest = (i + w) % 2 == 0;
                const auto res = suggest ? client.Post("/suggest", auth,
                                                       Json{{"creator_id", "c1"},
                                                            {"fan_id", "fan" + std::to_string(i % 7)},
                                                            {"fan_message", "hey there"}}
                                                           .dump(),
                                                       "application/json")
                                         : client.Post("/register", R"({"name": null})", "application/json");
                // A failed request means the connection died with the instance, so the thread
                // stops. Non-200 replies are skipped, because only answered writes are expected to
                // survive.
                if (!res)
                    return;  // the instance is gone
                if (res->status != 200)
                    continue;
                const Json body = Json::parse(res->body);
                // Ids are recorded under the mutex, and the answered count rises only after a 200
                // reply was parsed.
                std::lock_guard lock(mutex);
                if (suggest)
                    answered_suggestions.push_back(body["suggestion_id"]);
                else
                    answered_keys.push_back(body["api_key"]);
                ++answered;
            }
        });
    }
    std::atomic<int> survivor_failures{0};
    std::atomic<int> survivor_answers{0};
    // The reader polls the survivor throughout. Any failed or non-200 read counts as a failure,
    // and the test requires none.
    std::thread reader([&] {
        httplib::Client client("127.0.0.1", survivor_port);
        while (!stop) {
            const auto res = client.Get("/creators", auth);
            ++(res && res->status == 200 ? survivor_answers : survivor_failures);
        }
    });

    // The kill waits until 60 writes were answered, so the durability checks below cover that many
    // and the kill lands while writers are still sending.
    while (answered < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(doomed.pid, SIGKILL);
    for (std::thread& t : writers)
        t.join();
    // Survivor reads are counted before the checks that follow the kill. The loop below then waits
    // for 20 more successful reads, or the first failure, to show the survivor kept answering
    // after its peer died.
    const int answers_before = survivor_answers;
    EXPECT_EQ(wait_exit(doomed), -1);  // killed, not exited
    // The survivor still writes, and reads on.
    const auto after = b.Post("/register", R"({"name": "after"})", "application/json");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    while (survivor_answers < answers_before + 20 && survivor_failures == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    reader.join();
    EXPECT_EQ(survivor_failures, 0);

    // Every key answered by the killed instance must still authenticate on the survivor. Every
    // answered suggestion must accept feedback there, so those writes were stored before the reply
    // went out.
    for (const std::string& k : answered_keys) {
        const auto health = b.Get("/health", {{"Authorization", "Bearer " + k}});
        ASSERT_TRUE(health);
        EXPECT_EQ(Json::parse(health->body)["auth"], true) << "lost account " << k;
    }
    for (const std::string& id : answered_suggestions) {
        const auto fed = b.Post("/feedback", auth, Json{{"suggestion_id", id}, {"action", "approve"}}.dump(),
                                "application/json");
        ASSERT_TRUE(fed);
        EXPECT_EQ(fed->status, 200) << "lost suggestion " << id;
    }
    kill(survivor.pid, SIGTERM);
    EXPECT_EQ(wait_exit(survivor), 0);
}

// `migrate` and its report: table -> {new, in the source}.
std::map<std::string, std::pair<int, int>> run_migrate(const std::string& from, const std::string& to)
{
    // migrate prints its report on stdout, so stdout is merged into the pipe and read to
    // end-of-file.
    Child child = spawn({"migrate", "--from", from, "--to", to}, {}, true);
    std::map<std::string, std::pair<int, int>> copied;
    std::string all;
    // A report row is two spaces, a table name, spaces, then "new / total". For example "  fans 3
    // / 3" maps fans to {3, 3}. Lines that don't match are kept only for the failure message.
    const std::regex row(R"(^  (\w+) +(\d+) / (\d+)\n$)");
    for (std::string line = read_line(child.err); !line.empty(); line = read_line(child.err)) {
        all += line;
        std::smatch m;
        if (std::regex_match(line, m, row))
            copied[m[1].str()] = {std::stoi(m[2].str()), std::stoi(m[3].str())};
    }
    EXPECT_EQ(wait_exit(child), 0) << all;
    return copied;
}

TEST(Binary, MigrateCopiesALocalDatabaseOnceWithCounts)
{
    // The source is always SQLite. The target uses whichever backend this run tests.
    TestDatabase local(TestDatabase::Backend::sqlite);
    TestDatabase agency;
    std::string key;
    std::string token;
    Json before;
    {
        // The service is scoped so it is gone before migrate reads its database.
        TestService svc("local pw", &local);
        key = svc.register_account();
        token = svc.post("/login", Json{{"password", "local pw"}}).body["token"];
        svc.add_creator(key, "c1", "lowercase, calls him babe");
        // Moving the clock ten days back and then forward ages the first two fans, so the scan
        // finds exactly two drips and the recent fan gets none.
        svc.clock().advance_days(-10);
        svc.suggest(key, "c1", "hi", "dormant1");
        svc.suggest(key, "c1", "hello", "dormant2");
        svc.clock().advance_days(10);
        const std::string recent = svc.suggest(key, "c1", "you there?", "recent");
        svc.post("/feedback", Json{{"suggestion_id", recent}, {"action", "approve"}}, key);
        svc.post("/feedback", Json{{"suggestion_id", recent}, {"action", "edit"}, {"edited_text", "mine"}}, key);
        ASSERT_EQ(svc.post("/winback/c1/scan", Json::object(), key).body["drips"].size(), 2u);
        before = {svc.get("/creators/c1", key).body, svc.get("/stats/c1", key).body, svc.get("/winback/c1", key).body};
    }

    // Two accounts and two keys (the registered account and the operator's), three fans and three
    // suggestions, approve plus edit as two feedback rows, and the two drips. All are new on the
    // first run.
    const std::map<std::string, std::pair<int, int>> first = {
        {"accounts", {2, 2}}, {"api_keys", {2, 2}},    {"creators", {1, 1}}, {"fans", {3, 3}},
        {"suggestions", {3, 3}}, {"feedback", {2, 2}}, {"drips", {2, 2}},
    };
    EXPECT_EQ(run_migrate(local.url(), agency.url()), first);
    // A second run over the same source copies nothing new while its totals stay the same.
    std::map<std::string, std::pair<int, int>> again = first;
    for (auto& [table, counts] : again)
        counts.first = 0;
    EXPECT_EQ(run_migrate(local.url(), agency.url()), again);

    TestService target("agency pw", &agency);
    const Json after = {target.get("/creators/c1", key).body, target.get("/stats/c1", key).body,
                        target.get("/winback/c1", key).body};
    // The creator, stats and win-back views read from the target must equal those taken from the
    // local service before migrating.
    EXPECT_EQ(after, before);
    // The local operator's token still reaches its own records, but not the agency's settings.
    EXPECT_EQ(target.get("/creators", token).status, 200);
    // The local operator's token is a valid account on the target, so /creators answers 200. It is
    // not the target's operator, so /config answers 403.
    EXPECT_EQ(target.get("/config", token).status, 403);
}

}  // namespace
}  // namespace pb::service::testing
