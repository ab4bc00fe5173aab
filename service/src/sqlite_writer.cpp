#include "sqlite_writer.h"

namespace pb::service {
namespace {

template <typename T>
void set(std::atomic<T>& a, T value)
{
    a.store(value);
    a.notify_one();
}

}  // namespace

void SqliteWriter::write(const Work& work)
{
    const auto mine = std::make_shared<Pending>(work);
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(mine);
        if (!committing_) {
            committing_ = true;
            mine->turn = Turn::commit;
        }
    }
    // Each writer is woken once: when its group is committed, or when it is its turn to
    // commit the writes that queued while another group was committed.
    mine->turn.wait(Turn::waiting);
    if (mine->turn == Turn::commit)
        commit_queued();
    if (mine->error)
        std::rethrow_exception(mine->error);
}

void SqliteWriter::commit_queued()
{
    Group group;
    {
        std::lock_guard lock(mutex_);
        group.swap(queued_);
    }
    commit(group);
    std::shared_ptr<Pending> next;
    {
        std::lock_guard lock(mutex_);
        if (queued_.empty())
            committing_ = false;
        else
            next = queued_.front();
    }
    for (const std::shared_ptr<Pending>& p : group)
        set(p->turn, Turn::done);
    if (next)
        set(next->turn, Turn::commit);
}

void SqliteWriter::commit(const Group& group) noexcept
{
    try {
        if (!connection_)
            connection_ = open_();
        Connection& c = *connection_;
        Transaction tx(c);
        if (group.size() == 1) {
            // Alone in its transaction, a write needs no savepoint: a failure undoes it all.
            group.front()->work(c);
            tx.commit();
            return;
        }
        for (const std::shared_ptr<Pending>& p : group) {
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
        tx.commit();
    } catch (...) {
        for (const std::shared_ptr<Pending>& p : group) {
            if (!p->error)
                p->error = std::current_exception();
        }
    }
}

}  // namespace pb::service
