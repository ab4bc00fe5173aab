#pragma once

#include "common/clock.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace pb::testing {

// A clock whose sleeps return at once: each one advances now() by its duration and is
// recorded. An optional hook runs after each sleep (outside the lock) so a test can
// pause or stop a looping thread at a known point.
class FakeClock final : public Clock {
public:
    using SleepHook = std::function<void(std::chrono::milliseconds)>;

    time_point now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void sleep_for(std::chrono::milliseconds duration) override {
        SleepHook hook;
        {
            std::lock_guard lock(mutex_);
            now_ += duration;
            sleeps_.push_back(duration);
            hook = hook_;
        }
        if (hook) {
            hook(duration);
        }
    }

    void set_sleep_hook(SleepHook hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

    std::vector<std::chrono::milliseconds> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

    std::vector<long long> sleeps_ms() const {
        std::vector<long long> out;
        for (const auto duration : sleeps()) {
            out.push_back(duration.count());
        }
        return out;
    }

private:
    mutable std::mutex mutex_;
    time_point now_{std::chrono::hours(1)};
    std::vector<std::chrono::milliseconds> sleeps_;
    SleepHook hook_;
};

}  // namespace pb::testing
