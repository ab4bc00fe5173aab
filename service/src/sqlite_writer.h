#pragma once

#include "sql.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pb::service {

// The process's one SQLite writer, committing in groups. SQLite takes one writer at a
// time and every commit costs the same syscalls however little it holds, so writes that
// arrive while a commit is under way queue, and the first of them commits all that queued
// meanwhile in one transaction. Each write runs in a savepoint of its own: one that fails
// undoes only itself. A write returns only after the commit that holds it, so nothing a
// request was told is saved can be lost to a crash of the process.
class SqliteWriter {
public:
    using Work = std::function<void(Connection&)>;
    using Opener = std::function<std::unique_ptr<Connection>()>;

    // open: the writer's connection, opened at its first write (and again after a failure
    // to open). Only this connection of the process writes, so its page cache stays valid
    // from one commit to the next.
    explicit SqliteWriter(Opener open) : open_(std::move(open)) {}

    // Throws what work threw (its writes undone), or why the group's commit failed.
    void write(const Work& work);

private:
    enum class Turn { waiting, commit, done };
    // Shared by the writer and whoever commits for it, so either may be the last to let go.
    struct Pending {
        explicit Pending(const Work& w) : work(w) {}
        const Work& work;
        std::exception_ptr error;
        std::atomic<Turn> turn{Turn::waiting};
    };
    using Group = std::vector<std::shared_ptr<Pending>>;

    // Commits every queued write, then hands the next queued writer its turn to commit.
    void commit_queued();
    // Runs the group's work and commits it; records each write's failure in its entry.
    void commit(const Group& group) noexcept;

    Opener open_;
    std::unique_ptr<Connection> connection_;
    std::mutex mutex_;
    Group queued_;
    bool committing_ = false;
};

}  // namespace pb::service
