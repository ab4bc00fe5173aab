/*
 * Exercises the account side of the HTTP service through the TestService harness: health,
 * registration, operator login, the key check on account endpoints, and the request log. Each test
 * builds its own TestService, optionally with an operator password. Credentials come from
 * register_account or from the token that /login returns, and are passed to get and post as the
 * key argument. Each Reply carries the status, the parsed body and the raw text, so cases check
 * both the code and the error message.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace pb::service::testing {
namespace {

TEST(Health, ReportsTimeAndWhetherTheKeyIsValid)
{
    TestService svc;
    const std::string key = svc.register_account();
    // The three keys are no key at all, a key with the right prefix that was never issued, and a
    // real one. /health answers 200 to every one of them and only reports auth, so it never
    // refuses a request.
    struct Case {
        std::string key;
        bool auth;
    };
    for (const Case& c : {Case{"", false}, Case{"pbk_not-a-real-key", false}, Case{key, true}}) {
        const Reply r = svc.get("/health", c.key);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body["auth"], c.auth) << c.key;
        EXPECT_EQ(r.body["ts"], "2027-01-15T08:00:00Z");
    }
}

TEST(Register, AnswersAFreshKeyAndStoresOnlyItsHash)
{
    TestService svc;
    // A null name is accepted. The second account carries a name, and that name comes back in the
    // reply.
    const Reply first = svc.post("/register", Json{{"name", nullptr}});
    const Reply named = svc.post("/register", Json{{"name", "team a"}});
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(named.status, 200);
    const std::string key = first.body["api_key"];
    // Forty characters is the shortest key the test accepts, and two registrations must yield
    // different keys.
    EXPECT_GE(key.size(), 40u);
    EXPECT_NE(key, named.body["api_key"]);
    EXPECT_EQ(named.body["name"], "team a");
    EXPECT_EQ(svc.get("/health", key).body["auth"], true);

    // Neither the database nor its write-ahead log holds the key itself.
    for (const char* file : {"service.db", "service.db-wal"}) {
        std::ifstream in(svc.data_dir() / "data" / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(key), std::string::npos) << file;
    }
}

TEST(Register, RejectsANameThatIsNotText)
{
    TestService svc;
    // Wrong JSON types for name, a top-level array and malformed JSON all get 400 with a non-empty
    // error field.
    for (const char* body : {R"({"name": 5})", R"({"name": ["a"]})", "[1]", "{oops"}) {
        const Reply r = svc.post("/register", std::string(body));
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_FALSE(r.body.value("error", "").empty()) << body;
    }
}

TEST(Login, GivesAnOperatorTokenThatIsAlsoAnAccountKey)
{
    // The constructor argument is the operator password. The Login failure cases compare a service
    // built with one against a service built without one.
    TestService svc("correct horse");
    const Reply ok = svc.post("/login", Json{{"password", "correct horse"}});
    ASSERT_EQ(ok.status, 200) << ok.raw;
    const std::string token = ok.body["token"];
    EXPECT_EQ(svc.get("/health", token).body["auth"], true);
    EXPECT_EQ(svc.get("/config", token).status, 200);
    // The token reaches operator-only /config and also owns a creator, so it acts as an ordinary
    // account key too.
    svc.add_creator(token, "op_creator");
    EXPECT_EQ(svc.get("/creators/op_creator", token).status, 200);

    // A second login reaches the same operator account.
    const std::string again = svc.post("/login", Json{{"password", "correct horse"}}).body["token"];
    // Each login mints a different token, yet the second one reaches the creator made with the
    // first, so both map to one account.
    EXPECT_NE(again, token);
    EXPECT_EQ(svc.get("/creators/op_creator", again).status, 200);
}

TEST(Login, Failures)
{
    TestService with_password("correct horse");
    TestService without_password;
    struct Case {
        const TestService* svc;
        std::string body;
        int status;
        std::string error;
    };
    // A wrong or empty password gives 401, and a missing or non-string password gives 400. A
    // service started without a password answers 401 to any login.
    const Case cases[] = {
        {&with_password, R"({"password": "wrong"})", 401, "wrong password"},
        {&with_password, R"({"password": ""})", 401, "wrong password"},
        {&with_password, R"({})", 400, "password is required"},
        {&with_password, R"({"password": 42})", 400, "password must be text"},
        {&without_password, R"({"password": "anything"})", 401,
         "login is disabled: the service was started without an operator password"},
    };
    for (const Case& c : cases) {
        const Reply r = c.svc->post("/login", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body["error"], c.error) << c.body;
    }
}

TEST(Auth, EveryAccountEndpointNeedsAValidKey)
{
    TestService svc;
    const char* gets[] = {"/creators", "/creators/x", "/templates", "/stats/x", "/winback/x", "/config"};
    const char* posts[] = {"/creators", "/suggest", "/feedback", "/winback/x/scan", "/winback/drips/d/dismiss",
                           "/winback/drips/d/sent", "/config"};
    // An empty key and an unknown key must both be refused on every listed route. The POST bodies
    // are an empty object, so the 401 cannot come from a body that fails to parse.
    for (const std::string& key : {std::string(), std::string("pbk_unknown")}) {
        for (const char* path : gets) {
            const Reply r = svc.get(path, key);
            EXPECT_EQ(r.status, 401) << path;
            EXPECT_FALSE(r.body.value("error", "").empty()) << path;
        }
        for (const char* path : posts)
            EXPECT_EQ(svc.post(path, std::string("{}"), key).status, 401) << path;
    }
}

TEST(Log, OneLinePerRequestWithoutSecrets)
{
    TestService svc("hunter2-operator");
    const std::string key = svc.register_account();
    const std::string token = svc.post("/login", Json{{"password", "hunter2-operator"}}).body["token"];
    // The key is also put in the query string; the expected log line below keeps the path but no
    // query.
    svc.get("/health?key=" + key, key);
    svc.post("/config", Json{{"base_url", "http://127.0.0.1:9"}, {"model", "m"}, {"api_key", "sk-provider-secret"}},
             token);
    // The encoded newline in the path must not split the log entry. The expected line shows it
    // written as '?'.
    svc.get("/no/such%0Apath", key);

    // Five requests were made: register inside register_account, login, health, config and the
    // unknown path. Sorting the lines gives them a fixed order for the prefix checks, since the
    // test does not assert the order they were logged in.
    std::vector<std::string> lines = svc.log_lines(5);
    ASSERT_EQ(lines.size(), 5u);
    std::sort(lines.begin(), lines.end());
    const char* starts[] = {"GET /health 200 ", "GET /no/such?path 404 ", "POST /config 200 ", "POST /login 200 ",
                            "POST /register 200 "};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    // Every line is checked against four secrets: the account key, the operator token, the
    // operator password and the provider API key posted to /config.
    for (const std::string& line : lines) {
        for (const std::string& secret : {key, token, std::string("hunter2-operator"), std::string("sk-provider-secret")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace pb::service::testing
