#pragma once

#include <chrono>
#include <memory>

namespace pb {

// Time seam: code that waits or measures settle times takes a Clock so tests can run
// the waits on a fake that advances instantly.
class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The process-wide real clock (steady_clock and std::this_thread::sleep_for).
Clock& system_clock();
// The same clock for code that keeps it beyond a call (it is never destroyed).
std::shared_ptr<Clock> shared_system_clock();

}  // namespace pb
