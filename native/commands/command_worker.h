#pragma once

#include "commands/dispatcher.h"

#include <QJsonObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pb {

// The one thread on which everything that touches Infloww, the clipboard or synthetic
// keys runs, one job at a time in arrival order. The GUI thread hands work here and never
// waits for a script or a settle time, and a paste, its clipboard restore and a hotkey
// capture can never interleave.
class CommandWorker {
public:
    using Reply = std::function<void(const CommandAnswer&)>;
    // Runs a callable on the thread that owns the pages (a queued call in the app).
    using Deliver = std::function<void(std::function<void()>)>;

    // Throws std::system_error when the thread cannot start.
    CommandWorker(const Dispatcher& dispatcher, Deliver deliver);
    // Lets the running job finish and drops the queued ones.
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Exactly one reply per call. Commands that only read or set state, unknown names and
    // bad arguments answer at once on the calling thread; the rest are queued, and their
    // reply is delivered before the command's follow-up runs.
    void run(const QString& name, const QJsonObject& arguments, Reply reply);
    // Any other job in the same queue (the hotkey routine).
    void post(std::function<void()> job);

private:
    void loop();

    const Dispatcher& dispatcher_;
    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pb
