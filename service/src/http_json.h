#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace pb::service {

using Json = nlohmann::json;

// A failure answered as {"error": message} with its status.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

[[noreturn]] void bad_request(const std::string& message);
[[noreturn]] void not_found(const std::string& message);

// The body as a JSON object; an empty body counts as {}.
Json parse_object(const httplib::Request& req);

// Field readers: absent and null read as nothing; a value of the wrong type is a 400
// naming the field.
std::optional<std::string> optional_text(const Json& body, const char* field, std::size_t max_bytes = 4000);
std::string required_text(const Json& body, const char* field, std::size_t max_bytes = 4000);
std::optional<std::int64_t> optional_integer(const Json& body, const char* field, std::int64_t min, std::int64_t max);
std::optional<bool> optional_bool(const Json& body, const char* field);
// Ids may come as text or as a whole number; both are kept as text.
std::optional<std::string> optional_id(const Json& body, const char* field);

void send_json(httplib::Response& res, int status, const Json& body);

}  // namespace pb::service
