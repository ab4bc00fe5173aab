/*
 * Implements the test harness. It provides self-removing temporary folders and a test database
 * that is either SQLite or a fresh PostgreSQL role and schema, with a random 32-byte sealing key.
 * TestService runs the real Service on a loopback port in a background thread, with a fake clock
 * and a captured log. The request helpers turn cpp-httplib results into Reply values.
 */
#include "harness.h"

#include "keys.h"
#include "postgres_connection.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sodium.h>

#include <cstdlib>
#include <fstream>

namespace pb::service::testing {
namespace {

// A request that got no HTTP answer throws, instead of showing up as status 0. The body is parsed
// without throwing, so a non-JSON answer still yields a Reply whose raw text can be printed.
Reply reply_of(const httplib::Result& res)
{
    if (!res)
        throw std::runtime_error("no answer: " + httplib::to_string(res.error()));
    Reply out;
    out.status = res->status;
    out.raw = res->body;
    out.body = Json::parse(res->body, nullptr, false);
    return out;
}

// An empty key sends no Authorization header, as register and login need.
httplib::Headers headers_for(const std::string& key)
{
    httplib::Headers headers;
    if (!key.empty())
        headers.emplace("Authorization", "Bearer " + key);
    return headers;
}

}  // namespace

TempDir::TempDir()
{
    // mkdtemp fills in the XXXXXX in place, so the string's own buffer is passed to it.
    std::string pattern = (std::filesystem::temp_directory_path() / "pb-service-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The error_code overload keeps the destructor from throwing if removal fails.
TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The environment variable names a file whose first line is the admin URL. If the variable is
// unset or empty, the result is empty. If it is set but the file has no line, this throws.
std::string postgres_admin_url()
{
    const char* file = std::getenv("PB_TEST_POSTGRES_URL_FILE");
    if (!file || !*file)
        return {};
    std::ifstream in(file);
    std::string url;
    if (!std::getline(in, url) || url.empty())
        throw std::runtime_error(std::string("no PostgreSQL URL in ") + file + " (did the server start?)");
    return url;
}

bool TestDatabase::postgres()
{
    const char* file = std::getenv("PB_TEST_POSTGRES_URL_FILE");
    return file && *file;
}

// The key is written to key_file before the backend is chosen, so both backends have it.
// Backend::sqlite forces SQLite even when a PostgreSQL server is available.
TestDatabase::TestDatabase(Backend backend)
{
    std::string key(32, '\0');
    randombytes_buf(key.data(), key.size());
    key_ = key;
    std::ofstream(key_file(), std::ios::binary) << key;
    if (backend == Backend::sqlite || !postgres()) {
        url_ = "sqlite:" + (dir_.path() / "service.db").string();
        return;
    }
    // Identifiers cannot be bound parameters; this one is made of hex digits only.
    role_ = random_id("t_");
    PostgresConnection admin(postgres_admin_url());
    admin.run_script("CREATE ROLE " + role_ + " LOGIN; CREATE SCHEMA " + role_ + " AUTHORIZATION " + role_);
    const std::string admin_url = postgres_admin_url();
    const std::size_t at = admin_url.find('@');
    // Keeps everything from the '@' on and puts the new role, created without a password, in place
    // of the admin login. The options parameter sets the session's search_path to the role's own
    // schema.
    url_ = "postgresql://" + role_ + admin_url.substr(at) + "?options=-csearch_path%3D" + role_;
}

TestDatabase::~TestDatabase()
{
    // An empty role means SQLite, whose file goes away with dir_.
    if (role_.empty())
        return;
    try {
        PostgresConnection admin(postgres_admin_url());
        // Ends the role's open sessions before its schema and role are dropped. Any error becomes
        // a test failure rather than an exception thrown from a destructor.
        admin.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = $1", {role_});
        admin.run_script("DROP SCHEMA " + role_ + " CASCADE; DROP ROLE " + role_);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
}

void TestDatabase::cut_off(bool off) const
{
    PostgresConnection admin(postgres_admin_url());
    // NOLOGIN only blocks new connections, so the open ones are ended as well when cutting off.
    // Allowing logins again leaves running sessions alone.
    admin.run_script("ALTER ROLE " + role_ + (off ? " NOLOGIN" : " LOGIN"));
    if (off)
        admin.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = $1", {role_});
}

TestService::TestService(std::string operator_password, const TestDatabase* shared, ProviderSettings start_up)
{
    // Under PostgreSQL every service gets a database. Under SQLite without a shared database, no
    // URL or key is set, and the service keeps its data in its own data folder.
    if (!shared && TestDatabase::postgres()) {
        own_database_ = std::make_unique<TestDatabase>();
        shared = own_database_.get();
    }
    ServiceOptions options;
    options.data_dir = dir_.path() / "data";
    if (shared) {
        options.database_url = shared->url();
        options.sealing_key = shared->key();
    }
    options.operator_password = std::move(operator_password);
    options.clock = clock_;
    // Service threads call this, so lines are appended under the mutex that log_lines reads with.
    options.log = [this](std::string_view line) {
        std::lock_guard lock(log_mutex_);
        log_.emplace_back(line);
    };
    options.threads = 4;
    options.provider = std::move(start_up);
    service_ = std::make_unique<Service>(std::move(options));
    // Port 0 lets the system pick a free port. The chosen port is known before the run thread
    // starts, so requests made right after construction can connect.
    port_ = service_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { service_->run(); });
}

TestService::~TestService()
{
    // stop lets run return, and only then can the thread be joined.
    service_->stop();
    thread_.join();
}

Reply TestService::get(const std::string& path, const std::string& key) const
{
    // A new client for each request, so calls from several test threads share no connection.
    httplib::Client client("127.0.0.1", port_);
    return reply_of(client.Get(path, headers_for(key)));
}

Reply TestService::post(const std::string& path, const std::string& body, const std::string& key) const
{
    httplib::Client client("127.0.0.1", port_);
    return reply_of(client.Post(path, headers_for(key), body, "application/json"));
}

Reply TestService::post(const std::string& path, const Json& body, const std::string& key) const
{
    return post(path, body.dump(), key);
}

std::string TestService::register_account() const
{
    // Sends a null name. A failed registration is reported, and at() then fails on the missing
    // api_key.
    const Reply r = post("/register", Json{{"name", nullptr}});
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body.at("api_key").get<std::string>();
}

void TestService::add_creator(const std::string& key, const std::string& id, const std::string& voice_traits,
                              const std::string& banned_words) const
{
    const Reply r = post("/creators",
                         Json{{"id", id}, {"name", "Creator " + id}, {"niche", "test"},
                              {"voice_traits", voice_traits}, {"banned_words", banned_words}, {"notes", ""}},
                         key);
    // ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_EQ(r.status, 200) << r.raw;
}

std::string TestService::suggest(const std::string& key, const std::string& creator_id, const std::string& message,
                                 const std::string& fan_id) const
{
    // Always asks for three variants, the limit BadFeedback expects.
    const Reply r = post("/suggest",
                         Json{{"creator_id", creator_id}, {"fan_id", fan_id}, {"fan_message", message}, {"n", 3}}, key);
    EXPECT_EQ(r.status, 200) << r.raw;
    // Falls back to an empty id when the answer has none.
    return r.body.value("suggestion_id", "");
}

std::vector<std::string> TestService::log_lines(std::size_t at_least) const
{
    // Polls every 5 ms. After two seconds it returns whatever lines there are, even if fewer than
    // asked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (true) {
        {
            std::lock_guard lock(log_mutex_);
            if (log_.size() >= at_least || std::chrono::steady_clock::now() > deadline)
                return log_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace pb::service::testing
