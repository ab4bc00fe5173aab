#pragma once

#include "sqlite_checkpointer.h"
#include "sqlite_connection.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pb::service {

// The process's one SQLite writer, committing in groups. SQLite takes one writer at a
// time, and each commit costs the same whatever it holds: the log's page writes and
// locks, and every reader connection's page cache, which a commit makes stale. So writes
// queue while a commit is under way, and the first of them commits all that queued in one
// transaction. Requests that announced a write (expect()) are waited for, a moment at
// most, so writes that arrive together share a commit instead of taking one each. Each
// write runs in a savepoint of its own: one that fails undoes only itself. A write returns
// only after the commit that holds it, so nothing a request was told is saved can be lost
// to a crash of the process.
class SqliteWriter {
public:
    using Work = std::function<void(Connection&)>;
    using Opener = std::function<std::unique_ptr<SqliteConnection>()>;

    // The longest a commit waits for announced writes to queue.
    static constexpr std::chrono::microseconds longest_wait{2000};
    // The log's length (about 32 MB) at which the checkpointer is asked to copy it into
    // the database. A long log costs little: a page written many times is copied once,
    // and each checkpoint's disk syncs cost the same however much it copies.
    static constexpr std::size_t checkpoint_soon = 8000;
    // The length at which a commit copies it itself: under writes without a pause, the
    // log only starts over after a checkpoint no commit overtakes.
    static constexpr std::size_t checkpoint_now = 32000;

    // A write its holder will make before letting it go; it may also make none.
    class Expected {
    public:
        explicit Expected(SqliteWriter& writer);
        ~Expected();
        Expected(const Expected&) = delete;
        Expected& operator=(const Expected&) = delete;

    private:
        SqliteWriter& writer_;
    };

    // open: the writer's connection, opened at its first write (and again after a failure
    // to open), and the checkpointer's. Only this connection of the process writes, so
    // its page cache stays valid from one commit to the next.
    explicit SqliteWriter(const Opener& open) : open_(open), checkpointer_(open) {}

    // Throws what work threw (its writes undone), or why the group's commit failed.
    void write(const Work& work);

private:
    struct Pending {
        explicit Pending(const Work& w) : work(w) {}
        const Work& work;
        std::exception_ptr error;
        bool done = false;
        // Wakes this writer alone: its group is committed, or it is next to commit.
        std::condition_variable wake;
    };
    using Group = std::vector<Pending*>;

    // Waits for the announced writes (a moment at most), commits every queued write, then
    // frees the turn for the next queued writer, if any.
    void commit_queued(std::unique_lock<std::mutex>& lock);
    // Runs the group's work and commits it; records each write's failure in its entry.
    void commit(const Group& group) noexcept;
    // Each write of the group in a savepoint of its own, when it is not alone; throws when
    // the whole transaction is lost.
    static void run_group(Connection& c, const Group& group);

    Opener open_;
    std::unique_ptr<SqliteConnection> connection_;
    SqliteCheckpointer checkpointer_;
    std::mutex mutex_;
    // Wakes the committing writer: a write queued, or an announced one was let go.
    std::condition_variable queue_changed_;
    Group queued_;
    bool committing_ = false;
    // Writes announced and not yet let go (queued ones included).
    std::size_t expected_ = 0;
};

}  // namespace pb::service
