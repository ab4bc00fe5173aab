/*
 * Runs queued command bodies and other jobs on a single background thread, in arrival order. run
 * sends names the dispatcher does not mark on_worker straight to dispatch on the caller's thread.
 * The others become a job that dispatches, passes the answer to deliver_, and only then runs its
 * follow-up. loop sleeps on the condition variable until a job or a stop arrives.
 */
#include "commands/command_worker.h"

#include <QtGlobal>

#include <exception>
#include <utility>

namespace pb {
namespace {

CommandAnswer failure(const QString& name, const std::exception& error) {
    return CommandAnswer{false, QJsonValue::Null,
                         QStringLiteral("%1 failed: %2").arg(name, QString::fromUtf8(error.what())), {}};
}

}  // namespace

CommandWorker::CommandWorker(const Dispatcher& dispatcher, Deliver deliver)
    : dispatcher_(dispatcher), deliver_(std::move(deliver)), thread_([this] { loop(); }) {}

CommandWorker::~CommandWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued jobs are dropped, and join still waits for a job that is already running.
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void CommandWorker::run(const QString& name, const QJsonObject& arguments, Reply reply) {
    if (!dispatcher_.runs_on_worker(name)) {
        reply(dispatcher_.dispatch(name, arguments));
        return;
    }
    post([this, name, arguments, reply = std::move(reply)] {
        CommandAnswer answer;
        try {
            answer = dispatcher_.dispatch(name, arguments);
        } catch (const std::exception& error) {
            answer = failure(name, error);
        }
        // Taking the follow_up out first means the answer handed to deliver_ carries none. The
        // follow-up then runs exactly once, here, before the next job.
        std::function<void()> follow_up = std::exchange(answer.follow_up, nullptr);
        // reply and answer are captured by value, because deliver_ may run them later on another
        // thread.
        deliver_([reply, answer] { reply(answer); });
        if (follow_up) {
            follow_up();
        }
    });
}

void CommandWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void CommandWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stop wins over any remaining jobs.
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // An exception must not end the thread, or every later paste would wait forever.
        try {
            job();
        } catch (const std::exception& error) {
            qWarning("command worker: a job failed: %s", error.what());
        }
    }
}

}  // namespace pb
