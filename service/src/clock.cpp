/*
 * Supplies the real wall clock in whole seconds since the Unix epoch, and formats such seconds as
 * a UTC ISO-8601 timestamp in a caller's buffer.
 */
#include "clock.h"

#include <chrono>
#include <ctime>

namespace pb::service {

std::int64_t SystemWallClock::now() const
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string_view format_utc(std::int64_t seconds, char (&buffer)[32])
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    // strftime returns the number of characters written, 20 for this format, which fits the
    // 32-byte buffer; the view covers exactly those characters.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return {buffer, n};
}

}  // namespace pb::service
