#pragma once

#include "bridge/script_runner.h"
#include "common/app_handle.h"
#include "common/clock.h"
#include "live/live_state.h"

#include <memory>

namespace pb {

// Each starts one detached thread that loops for the life of the process.
// Throws std::runtime_error("failed to spawn thread") when the thread cannot start.
void start_live_watcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                        std::shared_ptr<Clock> clock);
void start_infloww_watcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                           std::shared_ptr<ScriptRunner> scripts, std::shared_ptr<Clock> clock);

}  // namespace pb
