#include "harness.h"
#include "keys.h"
#include "provider_config.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>

namespace pb::service::testing {
namespace {

// A chat-completions endpoint on loopback whose answer each test decides.
class FakeProvider {
public:
    FakeProvider()
    {
        server_.Post("/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
            std::function<void(httplib::Response&)> answer;
            {
                std::lock_guard lock(mutex_);
                last_body_ = req.body;
                last_auth_ = req.get_header_value("Authorization");
                answer = answer_;
            }
            answer(res);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeProvider()
    {
        server_.stop();
        thread_.join();
    }

    void answer_with(std::function<void(httplib::Response&)> answer)
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    void answer_content(const std::string& content)
    {
        const std::string body = Json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump();
        answer_with([body](httplib::Response& res) { res.set_content(body, "application/json"); });
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
    Json last_body() const
    {
        std::lock_guard lock(mutex_);
        return Json::parse(last_body_);
    }
    std::string last_auth() const
    {
        std::lock_guard lock(mutex_);
        return last_auth_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::function<void(httplib::Response&)> answer_ = [](httplib::Response& res) { res.status = 500; };
    std::string last_body_;
    std::string last_auth_;
};

class Provider : public ::testing::Test {
protected:
    Provider() : svc("operator pw")
    {
        token = svc.post("/login", Json{{"password", "operator pw"}}).body["token"];
        svc.add_creator(token, "c1", "lowercase, calls him babe", "wife");
    }

    void configure(int timeout_ms = 2000) const
    {
        const Reply r = svc.post("/config",
                                 Json{{"base_url", fake.base_url() + "/"}, {"model", "test-model"},
                                      {"api_key", "sk-test-provider-key-1234"}, {"timeout_ms", timeout_ms}},
                                 token);
        ASSERT_EQ(r.status, 200) << r.raw;
    }
    Reply suggest(const std::string& message) const
    {
        return svc.post("/suggest", Json{{"creator_id", "c1"}, {"fan_message", message}, {"n", 3}}, token);
    }
    std::vector<std::string> texts(const Reply& r) const
    {
        std::vector<std::string> out;
        for (const Json& v : r.body["variants"])
            out.push_back(v["text"]);
        return out;
    }

    FakeProvider fake;
    TestService svc;
    std::string token;
};

TEST_F(Provider, ConfigIsForTheOperatorOnlyAndNeverEchoesTheKey)
{
    const std::string account = svc.register_account();
    EXPECT_EQ(svc.get("/config").status, 401);
    EXPECT_EQ(svc.get("/config", account).status, 403);
    EXPECT_EQ(svc.post("/config", Json{{"model", "x"}}, account).status, 403);

    const Reply initial = svc.get("/config", token);
    ASSERT_EQ(initial.status, 200);
    EXPECT_EQ(initial.body["provider"]["base_url"], "");
    EXPECT_EQ(initial.body["provider"]["api_key_set"], false);

    configure();
    const Reply r = svc.get("/config", token);
    EXPECT_EQ(r.body["provider"]["base_url"], fake.base_url());
    EXPECT_EQ(r.body["provider"]["model"], "test-model");
    EXPECT_EQ(r.body["provider"]["api_key_set"], true);
    EXPECT_EQ(r.body["provider"]["api_key"], "…1234");
    EXPECT_EQ(r.raw.find("sk-test-provider-key"), std::string::npos);

    // Left out keeps, null clears.
    svc.post("/config", Json{{"model", "other"}}, token);
    EXPECT_EQ(svc.get("/config", token).body["provider"]["api_key_set"], true);
    svc.post("/config", Json{{"api_key", nullptr}}, token);
    EXPECT_EQ(svc.get("/config", token).body["provider"]["api_key_set"], false);
}

TEST_F(Provider, BadConfig)
{
    struct Case {
        Json body;
        std::string error;
    };
    const Case cases[] = {
        {{{"base_url", "ftp://host"}}, "base_url must start with http:// or https:// and name a host"},
        {{{"base_url", "http://"}}, "base_url must start with http:// or https:// and name a host"},
        {{{"base_url", 5}}, "base_url must be text"},
        {{{"timeout_ms", 10}}, "timeout_ms must be from 100 to 120000"},
    };
    for (const Case& c : cases) {
        const Reply r = svc.post("/config", c.body, token);
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(r.body["error"], c.error);
    }
}

TEST_F(Provider, DraftsWithTheProviderInTheCreatorsVoice)
{
    configure();
    fake.answer_content(R"(["Hey Babe, how was work?", "Missed You! what are you up to?", "Tell me about your wife?"])");
    const Reply r = suggest("hey");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["source"], "provider");
    const std::vector<std::string> t = texts(r);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "hey babe, how was work?");
    EXPECT_EQ(t[1], "missed you! what are you up to?");
    EXPECT_EQ(t[2], "tell me about your");  // the banned word is taken out

    EXPECT_EQ(fake.last_auth(), "Bearer sk-test-provider-key-1234");
    const Json sent = fake.last_body();
    EXPECT_EQ(sent["model"], "test-model");
    EXPECT_EQ(sent["messages"][1]["content"], "hey");
    EXPECT_NE(sent["messages"][0]["content"].get<std::string>().find("calls him babe"), std::string::npos);
}

TEST_F(Provider, RepliesTheChatterWroteThemselvesTeachTheProvider)
{
    configure();
    fake.answer_content(R"(["hi?", "hello?", "hey?"])");
    for (const char* own : {"omg stop, u r too much", "heyyy stranger"}) {
        const std::string s = svc.suggest(token, "c1", "hey");
        ASSERT_EQ(svc.post("/feedback", Json{{"suggestion_id", s}, {"action", "edit"}, {"edited_text", own}}, token).status,
                  200);
    }
    suggest("hey");
    const std::string prompt = fake.last_body()["messages"][0]["content"];
    EXPECT_NE(prompt.find("\"heyyy stranger\" \"omg stop, u r too much\""), std::string::npos) << prompt;
}

TEST_F(Provider, AShortAnswerIsFilledUpOffline)
{
    const std::vector<std::string> offline = texts(suggest("hey"));
    configure();
    fake.answer_content("```json\n[\"only one reply?\"]\n```");
    const Reply r = suggest("hey");
    EXPECT_EQ(r.body["source"], "provider");
    EXPECT_EQ(texts(r), (std::vector<std::string>{"only one reply?", offline[0], offline[1]}));
}

TEST_F(Provider, AnyFailureFallsBackToTheOfflineComposer)
{
    const std::vector<std::string> offline = texts(suggest("hey"));
    configure(300);
    struct Case {
        std::string name;
        std::function<void(httplib::Response&)> answer;
    };
    const Case cases[] = {
        {"500", [](httplib::Response& res) { res.status = 500; }},
        {"401", [](httplib::Response& res) { res.status = 401; }},
        {"not json", [](httplib::Response& res) { res.set_content("<html>oops</html>", "text/html"); }},
        {"no choices", [](httplib::Response& res) { res.set_content(R"({"id": "x"})", "application/json"); }},
        {"content not text",
         [](httplib::Response& res) { res.set_content(R"({"choices": [{"message": {"content": 3}}]})", "application/json"); }},
        {"empty content",
         [](httplib::Response& res) { res.set_content(R"({"choices": [{"message": {"content": " "}}]})", "application/json"); }},
        {"timeout",
         [](httplib::Response& res) {
             std::this_thread::sleep_for(std::chrono::milliseconds(1200));
             res.set_content("{}", "application/json");
         }},
    };
    for (const Case& c : cases) {
        fake.answer_with(c.answer);
        const Reply r = suggest("hey");
        ASSERT_EQ(r.status, 200) << c.name;
        EXPECT_EQ(r.body["source"], "offline") << c.name;
        EXPECT_EQ(texts(r), offline) << c.name;
    }
    const auto lines = svc.log_lines(1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("provider failed") != std::string::npos; }));
}

TEST_F(Provider, UnreachableProviderFallsBack)
{
    svc.post("/config", Json{{"base_url", "http://127.0.0.1:1"}, {"model", "m"}, {"timeout_ms", 300}}, token);
    const Reply r = suggest("hey");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["source"], "offline");
    EXPECT_EQ(r.body["variants"].size(), 3u);
}

TEST(ProviderConfigStorage, KeyIsSealedAtRestAndReadBack)
{
    init_sodium();
    TestDatabase db;
    const DatabaseUrl url = parse_database_url(db.url());
    {
        Store store(url, 1);
        std::string key = db.key();
        SecretBox box(key);
        ProviderConfig config(store, box);
        config.change({"https://api.example.com/v1", "m", "sk-very-secret-provider-key", 5000});
    }
    Database raw(url, 1);
    Rows stored = raw.connection()->run("SELECT key, value FROM settings");
    ASSERT_EQ(stored.size(), 4u);
    while (stored.next())
        EXPECT_EQ(stored.text(1).find("sk-very-secret"), std::string::npos) << stored.text(0);

    Store store(url, 1);
    std::string key = db.key();
    SecretBox box(key);
    const ProviderSettings s = ProviderConfig(store, box).current();
    EXPECT_EQ(s.api_key, "sk-very-secret-provider-key");
    EXPECT_EQ(s.timeout_ms, 5000);

    std::string other(32, 'x');
    SecretBox wrong(other);
    EXPECT_THROW(ProviderConfig(store, wrong), std::runtime_error);
}

TEST(ProviderConfigStorage, TheDataFolderKeyFileIsMadeOnceAndPrivate)
{
    init_sodium();
    TempDir dir;
    const auto file = dir.path() / "secret.key";
    const std::string first = load_or_create_key_file(file);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(load_or_create_key_file(file), first);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace pb::service::testing
