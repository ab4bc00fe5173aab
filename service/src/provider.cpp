/*
 * Sends one prompt to an OpenAI-compatible chat-completions endpoint and turns the answer into
 * reply texts or a short error. ask_provider times exchange and removes the API key from any error
 * it returns. exchange splits the base URL, posts the system and user messages, and maps transport
 * failures, non-200 statuses and malformed bodies to operator-facing phrases. Every JSON parse is
 * the non-throwing form. Bad JSON therefore becomes a discarded value and simply fails the type
 * checks that follow.
 */
#include "provider.h"

#include "text.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace pb::service {
namespace {

// httplib::Client is built from the origin, and the path is put in front of each request path.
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
    // The search starts after "://" so that its slashes are not taken as the start of the path. If
    // no path follows, substr(0, npos) keeps the whole URL as the origin.
    const std::size_t path_start = url.find('/', scheme_end + 3);
    SplitUrl out;
    out.origin = std::string(url.substr(0, path_start));
    // An origin that is only the scheme and "://" (no host) is rejected.
    if (out.origin.size() == scheme_end + 3)
        return std::nullopt;
    if (path_start != std::string_view::npos)
        out.path = std::string(url.substr(path_start));
    // Trailing slashes are dropped, so "/v1/" and "/v1" both lead to "/v1/chat/completions".
    while (!out.path.empty() && out.path.back() == '/')
        out.path.pop_back();
    return out;
}

std::string strip_fences(std::string text)
{
    text = trim(text);
    // rfind at position 0 tests for a leading fence. The first line, which may carry a language
    // tag, is dropped, along with everything from the last fence on. Without a newline, or without
    // a closing fence after it, the text stays whole.
    if (text.rfind("```", 0) == 0) {
        const std::size_t first_line_end = text.find('\n');
        const std::size_t closing = text.rfind("```");
        if (first_line_end != std::string::npos && closing > first_line_end)
            text = trim(text.substr(first_line_end + 1, closing - first_line_end - 1));
    }
    return text;
}

std::vector<std::string> replies_in(const std::string& content)
{
    nlohmann::json parsed = nlohmann::json::parse(strip_fences(content), nullptr, false);
    // Both a bare array and {"replies": [...]} are accepted.
    if (parsed.is_object() && parsed.contains("replies"))
        parsed = parsed["replies"];
    std::vector<std::string> out;
    if (!parsed.is_array())
        return out;
    // Items that are not strings are skipped, and strings are trimmed but kept even when empty.
    // Example: ["hi", 3, " yo "] gives {"hi", "yo"}.
    for (const auto& item : parsed) {
        if (item.is_string())
            out.push_back(trim(item.get<std::string>()));
    }
    return out;
}

std::string transport_error(httplib::Error error)
{
    switch (error) {
    case httplib::Error::Connection: return "cannot connect";
    case httplib::Error::ConnectionTimeout: return "no connection within the timeout";
    case httplib::Error::Read: return "no answer within the timeout";
    case httplib::Error::Write: return "sending the request failed";
    case httplib::Error::SSLConnection: return "TLS connection failed";
    case httplib::Error::SSLLoadingCerts: return "cannot load the system's TLS certificates";
    case httplib::Error::SSLServerVerification: return "the server's TLS certificate is not trusted";
    default: return "request failed: " + httplib::to_string(error);
    }
}

// The provider's own words about a refusal, as OpenAI-compatible servers put them:
// {"error": {"message": ...}} or {"error": "..."}.
std::string refusal_detail(const std::string& body)
{
    // Caps the provider's text at 200 bytes and then adds an ellipsis. A body that is not JSON, or
    // has no "error", gives an empty string, and the caller then shows the status alone.
    constexpr std::size_t max_detail = 200;
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("error"))
        return "";
    const nlohmann::json& error = parsed["error"];
    std::string detail;
    if (error.is_string())
        detail = error.get<std::string>();
    else if (error.is_object() && error.contains("message") && error["message"].is_string())
        detail = error["message"].get<std::string>();
    detail = trim(detail);
    return detail.size() > max_detail ? detail.substr(0, max_detail) + "…" : detail;
}

// An error text goes to the log and to the operator's screen: never with the key in it,
// even when a provider echoes the header it was sent.
std::string without_key(std::string text, const std::string& api_key)
{
    // An empty key returns at once, because find("") matches at every position and the replace
    // loop would never end.
    if (api_key.empty())
        return text;
    for (std::size_t at = text.find(api_key); at != std::string::npos; at = text.find(api_key, at))
        text.replace(at, api_key.size(), "[api key]");
    return text;
}

ProviderAnswer exchange(const ProviderSettings& settings, const Prompt& prompt)
{
    const std::optional<SplitUrl> url = split_url(settings.base_url);
    if (!url)
        return {{}, "bad base url"};
    httplib::Client client(url->origin);
    // The same timeout applies separately to connecting, sending and reading, so a whole exchange
    // can take longer than timeout_ms.
    const std::chrono::milliseconds timeout(settings.timeout_ms);
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);
    httplib::Headers headers;
    // The Authorization header is sent only when there is a key, which lets local endpoints run
    // without one.
    if (!settings.api_key.empty())
        headers.emplace("Authorization", "Bearer " + settings.api_key);

    const nlohmann::json body = {
        {"model", settings.model},
        {"messages",
         {{{"role", "system"}, {"content", prompt.system}}, {{"role", "user"}, {"content", prompt.user}}}},
        {"temperature", 0.8},
    };
    // error_handler_t::replace keeps invalid UTF-8 in the prompt from throwing while the body is
    // serialized.
    const auto res = client.Post(url->path + "/chat/completions", headers,
                                 body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
    if (!res)
        return {{}, transport_error(res.error())};
    if (res->status != 200) {
        const std::string detail = refusal_detail(res->body);
        return {{}, "answered " + std::to_string(res->status) + (detail.empty() ? "" : ": " + detail)};
    }
    const nlohmann::json answer = nlohmann::json::parse(res->body, nullptr, false);
    const nlohmann::json* content = nullptr;
    // Only the first choice is read, and every step is type-checked before indexing, so a body of
    // another shape ends in the malformed-answer error.
    if (answer.is_object() && answer.contains("choices") && answer["choices"].is_array() && !answer["choices"].empty()) {
        const auto& choice = answer["choices"][0];
        if (choice.is_object() && choice.contains("message") && choice["message"].is_object() &&
            choice["message"].contains("content") && choice["message"]["content"].is_string())
            content = &choice["message"]["content"];
    }
    if (!content)
        return {{}, "malformed answer: no message content"};
    ProviderAnswer out;
    out.replies = replies_in(content->get<std::string>());
    // A 200 answer with no usable replies is still reported as an error.
    if (out.replies.empty())
        out.error = "malformed answer: the content is not a JSON array of replies";
    return out;
}

}  // namespace

bool valid_provider_url(std::string_view url)
{
    // Uses the same check that exchange applies before each request.
    return split_url(url).has_value();
}

ProviderAnswer ask_provider(const ProviderSettings& settings, const Prompt& prompt)
{
    // The elapsed time also covers URL splitting, so a bad base URL reports about 0 ms.
    const auto start = std::chrono::steady_clock::now();
    ProviderAnswer answer = exchange(settings, prompt);
    answer.elapsed_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    // The key is removed here so that every error path of exchange passes through the scrub.
    answer.error = without_key(std::move(answer.error), settings.api_key);
    return answer;
}

}  // namespace pb::service
