#pragma once

#include <cstdint>
#include <string_view>

namespace pb::service {

// Wall-clock seam: dormancy, cooldowns and "today" are computed from it, so tests can
// age a fan's messages without waiting.
class WallClock {
public:
    virtual ~WallClock() = default;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t now() const = 0;
};

class SystemWallClock final : public WallClock {
public:
    std::int64_t now() const override;
};

// "2026-12-15T12:40:00Z"
std::string_view format_utc(std::int64_t seconds, char (&buffer)[32]);

}  // namespace pb::service
