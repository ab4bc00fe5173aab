#include "sqlite_writer.h"

namespace pb::service {

SqliteWriter::Expected::Expected(SqliteWriter& writer) : writer_(writer)
{
    std::lock_guard lock(writer_.mutex_);
    ++writer_.expected_;
}

SqliteWriter::Expected::~Expected()
{
    {
        std::lock_guard lock(writer_.mutex_);
        --writer_.expected_;
    }
    writer_.queue_changed_.notify_one();
}

void SqliteWriter::write(const Work& work)
{
    Pending mine(work);
    std::unique_lock lock(mutex_);
    queued_.push_back(&mine);
    queue_changed_.notify_one();
    while (!mine.done) {
        if (!committing_) {
            committing_ = true;
            commit_queued(lock);
        } else {
            mine.wake.wait(lock);
        }
    }
    if (mine.error)
        std::rethrow_exception(mine.error);
}

void SqliteWriter::commit_queued(std::unique_lock<std::mutex>& lock)
{
    // Announced writes count in expected_ until they are done, so once the queue holds as
    // many writes, none is likely still on its way (an unannounced write in the queue only
    // ends the wait sooner).
    queue_changed_.wait_for(lock, longest_wait, [this] { return queued_.size() >= expected_; });
    Group group;
    group.swap(queued_);
    lock.unlock();
    commit(group);
    lock.lock();
    for (Pending* p : group) {
        p->done = true;
        p->wake.notify_one();
    }
    committing_ = false;
    if (!queued_.empty())
        queued_.front()->wake.notify_one();
}

void SqliteWriter::commit(const Group& group) noexcept
{
    try {
        if (!connection_) {
            connection_ = open_();
            connection_->checkpoint_at(checkpoint_now);
        }
        SqliteConnection& c = *connection_;
        Transaction tx(c);
        run_group(c, group);
        tx.commit();
        if (c.log_frames() >= checkpoint_soon)
            checkpointer_.request();
    } catch (...) {
        for (Pending* p : group) {
            if (!p->error)
                p->error = std::current_exception();
        }
    }
}

void SqliteWriter::run_group(Connection& c, const Group& group)
{
    if (group.size() == 1) {
        // Alone in its transaction, a write needs no savepoint: a failure undoes it all.
        group.front()->work(c);
        return;
    }
    for (Pending* p : group) {
        c.run("SAVEPOINT one_write");
        try {
            p->work(c);
        } catch (...) {
            p->error = std::current_exception();
            // Fails when SQLite has already rolled the whole transaction back (a full
            // disk, an I/O error): then every write of the group fails below.
            c.run("ROLLBACK TO one_write");
        }
        c.run("RELEASE one_write");
    }
}

}  // namespace pb::service
