#include "stand_in_provider.h"

#include <stdexcept>

namespace pb::service::testing {

StandInProvider::StandInProvider()
    : answer_([](httplib::Response& res) { res.status = 500; })
{
    server_.Post("/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({Json::parse(req.body, nullptr, false), req.get_header_value("Authorization")});
            answer = answer_;
        }
        answer(res);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

StandInProvider::~StandInProvider()
{
    server_.stop();
    thread_.join();
}

void StandInProvider::answer_with(Answer answer)
{
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

void StandInProvider::answer_content(const std::string& content)
{
    const std::string body = Json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump();
    answer_with([body](httplib::Response& res) { res.set_content(body, "application/json"); });
}

std::string StandInProvider::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1";
}

std::vector<StandInProvider::Request> StandInProvider::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string StandInProvider::system_message() const
{
    const std::vector<Request> all = requests();
    if (all.empty())
        throw std::runtime_error("the stand-in provider was sent nothing");
    return all.back().body.at("messages").at(0).at("content").get<std::string>();
}

std::string StandInProvider::user_message() const
{
    const std::vector<Request> all = requests();
    if (all.empty())
        throw std::runtime_error("the stand-in provider was sent nothing");
    return all.back().body.at("messages").at(1).at("content").get<std::string>();
}

}  // namespace pb::service::testing
