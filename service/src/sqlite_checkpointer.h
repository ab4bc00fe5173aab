#pragma once

#include "sqlite_connection.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pb::service {

// Copies the write-ahead log into the database file on a thread of its own. A checkpoint
// syncs both files to disk, milliseconds in all; made by a commit, it held up every
// write queued behind it. Here it runs beside the writes, which SQLite allows.
class SqliteCheckpointer {
public:
    using Opener = std::function<std::unique_ptr<SqliteConnection>()>;

    // open: the checkpointer's own connection, opened at its first checkpoint.
    explicit SqliteCheckpointer(Opener open);
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // Asks for a checkpoint soon; asks made while one runs are answered by the next.
    void request();

private:
    void run();

    Opener open_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pb::service
