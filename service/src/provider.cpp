#include "provider.h"

#include "text.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace pb::service {
namespace {

struct SplitUrl {
    std::string origin;  // scheme://host[:port]
    std::string path;    // without a trailing "/"
};

std::optional<SplitUrl> split_url(std::string_view url)
{
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return std::nullopt;
    const std::string_view scheme = url.substr(0, scheme_end);
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    const std::size_t path_start = url.find('/', scheme_end + 3);
    SplitUrl out;
    out.origin = std::string(url.substr(0, path_start));
    if (out.origin.size() == scheme_end + 3)
        return std::nullopt;
    if (path_start != std::string_view::npos)
        out.path = std::string(url.substr(path_start));
    while (!out.path.empty() && out.path.back() == '/')
        out.path.pop_back();
    return out;
}

std::string system_prompt(const DraftRequest& request)
{
    const Creator& c = request.creator;
    const int n = request.n;
    std::string p = "You write replies to a fan's direct message, as the creator " + c.name + ".";
    if (!c.niche.empty())
        p += " Niche: " + c.niche + ".";
    if (!c.voice_traits.empty())
        p += " Voice: " + c.voice_traits + ".";
    if (!c.banned_words.empty())
        p += " Never use these words: " + c.banned_words + ".";
    if (!c.notes.empty())
        p += " Notes: " + c.notes + ".";
    if (!request.own_replies.empty()) {
        p += " Replies she wrote herself, match their style:";
        for (const std::string& reply : request.own_replies)
            p += " \"" + reply + "\"";
        p += ".";
    }
    p += " Write " + std::to_string(n) +
         " different short replies in her voice, each asking a question back. Answer with a JSON array of " +
         std::to_string(n) + " strings and nothing else.";
    return p;
}

std::string strip_fences(std::string text)
{
    text = trim(text);
    if (text.rfind("```", 0) == 0) {
        const std::size_t first_line_end = text.find('\n');
        const std::size_t closing = text.rfind("```");
        if (first_line_end != std::string::npos && closing > first_line_end)
            text = trim(text.substr(first_line_end + 1, closing - first_line_end - 1));
    }
    return text;
}

// The content as asked (a JSON array of texts), or else one reply per non-empty line
// with any list numbering taken off.
std::vector<std::string> replies_in(const std::string& content)
{
    std::vector<std::string> out;
    const std::string text = strip_fences(content);
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_array()) {
        for (const auto& item : parsed) {
            if (item.is_string())
                out.push_back(trim(item.get<std::string>()));
        }
        return out;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = trim(text.substr(start, end - start));
        const std::size_t marker = line.find_first_not_of("0123456789.-)* ");
        if (marker != std::string::npos && marker > 0 && marker < 5)
            line = line.substr(marker);
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        if (!line.empty())
            out.push_back(line);
        start = end + 1;
    }
    return out;
}

}  // namespace

bool valid_provider_url(std::string_view url)
{
    return split_url(url).has_value();
}

ProviderAnswer ask_provider(const ProviderSettings& settings, const DraftRequest& request)
{
    const std::optional<SplitUrl> url = split_url(settings.base_url);
    if (!url)
        return {{}, "bad base url"};
    httplib::Client client(url->origin);
    const std::chrono::milliseconds timeout(settings.timeout_ms);
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);
    httplib::Headers headers;
    if (!settings.api_key.empty())
        headers.emplace("Authorization", "Bearer " + settings.api_key);

    const nlohmann::json body = {
        {"model", settings.model},
        {"messages",
         {{{"role", "system"}, {"content", system_prompt(request)}},
          {{"role", "user"}, {"content", std::string(request.fan_message)}}}},
        {"temperature", 0.8},
    };
    const auto res = client.Post(url->path + "/chat/completions", headers,
                                 body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
    if (!res)
        return {{}, "request failed: " + httplib::to_string(res.error())};
    if (res->status != 200)
        return {{}, "answered " + std::to_string(res->status)};
    const nlohmann::json answer = nlohmann::json::parse(res->body, nullptr, false);
    const nlohmann::json* content = nullptr;
    if (answer.is_object() && answer.contains("choices") && answer["choices"].is_array() && !answer["choices"].empty()) {
        const auto& choice = answer["choices"][0];
        if (choice.is_object() && choice.contains("message") && choice["message"].is_object() &&
            choice["message"].contains("content") && choice["message"]["content"].is_string())
            content = &choice["message"]["content"];
    }
    if (!content)
        return {{}, "malformed answer"};
    ProviderAnswer out;
    out.replies = replies_in(content->get<std::string>());
    if (out.replies.empty())
        out.error = "no replies in the answer";
    return out;
}

}  // namespace pb::service
