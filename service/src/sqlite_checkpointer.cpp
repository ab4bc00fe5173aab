#include "sqlite_checkpointer.h"

namespace pb::service {

SqliteCheckpointer::SqliteCheckpointer(Opener open) : open_(std::move(open)), thread_([this] { run(); }) {}

SqliteCheckpointer::~SqliteCheckpointer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SqliteCheckpointer::request()
{
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

void SqliteCheckpointer::run()
{
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_)
            return;
        requested_ = false;
        lock.unlock();
        try {
            if (!connection)
                connection = open_();
            // PASSIVE: copies what no reader still needs, and waits for no one.
            connection->run("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const DatabaseError&) {
            // The writer's own checkpoint, past a longer log, still bounds the log; the
            // next request tries again on a new connection.
            connection.reset();
        }
        lock.lock();
    }
}

}  // namespace pb::service
