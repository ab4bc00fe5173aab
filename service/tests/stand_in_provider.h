#pragma once

#include "http_json.h"

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pb::service::testing {

// An OpenAI-compatible chat-completions endpoint on loopback (POST /v1/chat/completions)
// whose answer each test decides; it keeps every request it was sent.
class StandInProvider {
public:
    using Answer = std::function<void(httplib::Response&)>;

    struct Request {
        Json body;
        std::string authorization;
    };

    StandInProvider();
    ~StandInProvider();
    StandInProvider(const StandInProvider&) = delete;
    StandInProvider& operator=(const StandInProvider&) = delete;

    void answer_with(Answer answer);
    // A well-formed completion whose message content is this text.
    void answer_content(const std::string& content);

    std::string base_url() const;
    std::vector<Request> requests() const;
    // The last request's system and user messages.
    std::string system_message() const;
    std::string user_message() const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Answer answer_;
    std::vector<Request> requests_;
};

}  // namespace pb::service::testing
