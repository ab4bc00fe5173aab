#include "live/detection.h"

#include "common/text.h"

namespace pb {

bool has_watchable_length(const QString& trimmed) {
    const qsizetype bytes = utf8_length(trimmed);
    return bytes >= kMinWatchedTextBytes && bytes <= kMaxWatchedTextBytes;
}

QJsonObject live_trigger_payload(const QString& text) {
    return QJsonObject{{QStringLiteral("text"), text}};
}

void PendingDetection::replace(const QString& text, Clock::time_point detected_at) {
    pending_ = Detection{text, detected_at};
}

std::optional<QString> PendingDetection::take_settled(Clock::time_point now) {
    if (!pending_ || now - pending_->detected_at < settle_time_) {
        return std::nullopt;
    }
    std::optional<QString> settled = std::move(pending_->text);
    pending_.reset();
    return settled;
}

std::optional<QString> PendingDetection::text() const {
    if (!pending_) {
        return std::nullopt;
    }
    return pending_->text;
}

}  // namespace pb
