#include "common/clock.h"

#include <thread>

namespace pb {

namespace {

class SystemClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

std::shared_ptr<Clock> shared_system_clock() {
    // Non-owning: the function-local clock lives until the process ends.
    return std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &system_clock());
}

}  // namespace pb
