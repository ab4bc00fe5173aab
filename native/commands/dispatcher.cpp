/*
 * Looks commands up by name in the shared table and runs them against the CoreContext given at
 * construction. dispatch checks the name, then the arguments, and runs the body only if both pass.
 * Either failure becomes an answer with ok false and the error text. runs_on_worker lets the
 * worker pick a thread before dispatching.
 */
#include "commands/dispatcher.h"

#include "commands/command_table.h"

#include <algorithm>
#include <utility>

namespace pb {
namespace {

const Command* find_command(const QString& name) {
    const std::vector<Command>& table = command_table();
    // A linear search, where the first row with the name wins.
    const auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == name; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

Dispatcher::Dispatcher(CoreContext context) : context_(std::move(context)) {}

const QStringList& Dispatcher::command_names() {
    // The list is built once from the table.
    static const QStringList names = [] {
        QStringList list;
        for (const Command& command : command_table()) {
            list.append(command.name);
        }
        return list;
    }();
    return names;
}

bool Dispatcher::has_command(const QString& name) const { return find_command(name) != nullptr; }

bool Dispatcher::runs_on_worker(const QString& name) const {
    const Command* command = find_command(name);
    return command != nullptr && command->runs == Runs::on_worker;
}

CommandAnswer Dispatcher::dispatch(const QString& name, const QJsonObject& arguments) const {
    const Command* command = find_command(name);
    if (command == nullptr) {
        return CommandAnswer{false, QJsonValue::Null, QStringLiteral("unknown command: %1").arg(name), {}};
    }
    const Result<CommandArgs> args = convert_arguments(command->name, command->args, arguments);
    if (!args.is_ok()) {
        return CommandAnswer{false, QJsonValue::Null, args.error(), {}};
    }
    return command->body(context_, args.value());
}

}  // namespace pb
