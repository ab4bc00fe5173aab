#pragma once

#include "commands/command_args.h"
#include "commands/dispatcher.h"

#include <QString>

#include <functional>
#include <vector>

namespace pb {

// Where a body runs. Bodies that run scripts, press keys, wait or touch the clipboard go
// to the command worker, one at a time; bodies that only read or set state, or post to a
// window, answer at once on the calling thread.
enum class Runs { at_once, on_worker };

// One row per command: its name, where it runs, its arguments in the order they are
// checked, and the body that runs once they converted.
struct Command {
    QString name;
    Runs runs;
    std::vector<ArgSpec> args;
    std::function<CommandAnswer(const CoreContext&, const CommandArgs&)> body;
};

const std::vector<Command>& command_table();

}  // namespace pb
