#include "live/watchers.h"

#include "live/infloww_watcher.h"
#include "live/live_watcher.h"

#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace pb {
namespace {

// The watcher loops for the life of the process: nobody stops or joins it.
template <class Watcher>
void spawn_detached(Watcher watcher, std::shared_ptr<Clock> clock) {
    try {
        std::thread([watcher = std::move(watcher), clock = std::move(clock)]() mutable {
            for (;;) {
                clock->sleep_for(Watcher::kTick);
                watcher.tick();
            }
        }).detach();
    } catch (const std::system_error&) {
        throw std::runtime_error("failed to spawn thread");
    }
}

}  // namespace

void start_live_watcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                        std::shared_ptr<Clock> clock) {
    spawn_detached(LiveWatcher(std::move(live), std::move(app), clock), clock);
}

void start_infloww_watcher(std::shared_ptr<LiveState> live, std::shared_ptr<AppHandle> app,
                           std::shared_ptr<ScriptRunner> scripts, std::shared_ptr<Clock> clock) {
    spawn_detached(InflowwWatcher(std::move(live), std::move(app), std::move(scripts), clock), clock);
}

}  // namespace pb
