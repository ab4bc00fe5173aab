#pragma once

#include "commands/command_args.h"
#include "commands/dispatcher.h"

#include <QString>

#include <functional>
#include <vector>

namespace pb {

// One row per command: its name, its arguments in the order they are checked, and the
// body that runs once they converted.
struct Command {
    QString name;
    std::vector<ArgSpec> args;
    std::function<CommandAnswer(const CoreContext&, const CommandArgs&)> body;
};

const std::vector<Command>& command_table();

}  // namespace pb
