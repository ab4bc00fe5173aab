#pragma once

#include "bridge/script_runner.h"
#include "common/app_handle.h"
#include "common/clock.h"
#include "live/detection.h"
#include "live/live_state.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace pb {

// The last line of `snapshot` (trimmed, of watchable length) that is neither a line of
// `previous` nor one of the user's own replies; any line new to the window counts.
std::optional<QString> newest_unseen_line(const QString& snapshot, const QString& previous,
                                          const QStringList& exclusions);

// Reports each line new to Infloww's chat as "infloww://fan-message" while the Infloww
// auto-reply mode is on.
class InflowwWatcher {
public:
    static constexpr std::chrono::milliseconds kTick{2500};
    static constexpr std::chrono::milliseconds kSettleTime{6000};

    InflowwWatcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                   std::shared_ptr<ScriptRunner> scripts, std::shared_ptr<Clock> clock);

    // One loop iteration: the work after each sleep of kTick.
    void tick();

    const PendingDetection& pending() const { return pending_; }

private:
    std::shared_ptr<LiveState> live_;
    std::shared_ptr<AppHandle> app_;
    std::shared_ptr<ScriptRunner> scripts_;
    std::shared_ptr<Clock> clock_;
    PendingDetection pending_{kSettleTime};
};

}  // namespace pb
