/*
 * Reads and checks fields of JSON request bodies and writes JSON responses. parse_object turns a
 * request body into an object. Each field reader looks its field up through field_value, so an
 * absent field and a null field both come back as nothing. A wrong type, range or length throws
 * HttpError through bad_request, carrying the status the caller answers with. optional_integer and
 * optional_id share whole_number, so 3.0 is accepted where a whole number is expected.
 */
#include "http_json.h"

#include <httplib.h>

#include <cmath>

namespace pb::service {
namespace {

const Json* field_value(const Json& body, const char* field)
{
    const auto it = body.find(field);
    if (it == body.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::int64_t> whole_number(const Json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // A float counts only when it has no fraction and its magnitude is below 9e15, which is
        // under 2^53, where every whole number is exact as a double; 4.0 gives 4, while 4.5, NaN
        // and infinity give nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

}  // namespace

void bad_request(const std::string& message)
{
    throw HttpError(400, message);
}

void not_found(const std::string& message)
{
    throw HttpError(404, message);
}

Json parse_object(const httplib::Request& req)
{
    if (req.body.empty())
        return Json::object();
    // The third argument false makes a parse failure yield a discarded value instead of throwing,
    // so bad JSON becomes a 400 with its own message.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded())
        bad_request("malformed JSON in the request body");
    if (!body.is_object())
        bad_request("the request body must be a JSON object");
    return body;
}

std::optional<std::string> optional_text(const Json& body, const char* field, std::size_t max_bytes)
{
    const Json* value = field_value(body, field);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        bad_request(std::string(field) + " must be text");
    std::string text = value->get<std::string>();
    if (text.size() > max_bytes)
        bad_request(std::string(field) + " is too long (at most " + std::to_string(max_bytes) + " bytes)");
    return text;
}

std::string required_text(const Json& body, const char* field, std::size_t max_bytes)
{
    std::optional<std::string> text = optional_text(body, field, max_bytes);
    if (!text)
        bad_request(std::string(field) + " is required");
    return *text;
}

std::optional<std::int64_t> optional_integer(const Json& body, const char* field, std::int64_t min, std::int64_t max)
{
    const Json* value = field_value(body, field);
    if (!value)
        return std::nullopt;
    const std::optional<std::int64_t> number = whole_number(*value);
    if (!number)
        bad_request(std::string(field) + " must be a whole number");
    if (*number < min || *number > max)
        bad_request(std::string(field) + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    return number;
}

std::optional<bool> optional_bool(const Json& body, const char* field)
{
    const Json* value = field_value(body, field);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        bad_request(std::string(field) + " must be true or false");
    return value->get<bool>();
}

std::optional<std::string> optional_id(const Json& body, const char* field)
{
    const Json* value = field_value(body, field);
    if (!value)
        return std::nullopt;
    // A whole number, even 12.0, becomes its decimal text "12". Anything else goes through the
    // text reader with a 200-byte limit, so a boolean id is a 400 saying the field must be text.
    if (const auto number = whole_number(*value))
        return std::to_string(*number);
    return optional_text(body, field, 200);
}

void send_json(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    // The replace handler puts a replacement character in place of invalid UTF-8 in strings, so
    // dump does not throw on it.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

}  // namespace pb::service
