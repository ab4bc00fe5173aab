#pragma once

#include "common/clock.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace pb {

// Watched texts outside these bounds (UTF-8 bytes, after trimming) are never reported.
inline constexpr qsizetype kMinWatchedTextBytes = 3;
inline constexpr qsizetype kMaxWatchedTextBytes = 800;

bool has_watchable_length(const QString& trimmed);

// LiveTriggerPayload: the payload of both fan-message events.
QJsonObject live_trigger_payload(const QString& text);

// A watcher's one pending detection. A newer text replaces the pending one unsent, so a
// burst of changes reports only its last text once that has settled.
class PendingDetection {
public:
    explicit PendingDetection(std::chrono::milliseconds settle_time) : settle_time_(settle_time) {}

    void replace(const QString& text, Clock::time_point detected_at);
    // The pending text once it is at least the settle time old; it is cleared then.
    std::optional<QString> take_settled(Clock::time_point now);
    std::optional<QString> text() const;

private:
    struct Detection {
        QString text;
        Clock::time_point detected_at;
    };

    std::chrono::milliseconds settle_time_;
    std::optional<Detection> pending_;
};

}  // namespace pb
