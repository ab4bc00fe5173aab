#pragma once

#include "bridge/opener.h"
#include "bridge/script_runner.h"
#include "bridge/send_countdown.h"
#include "common/app_handle.h"
#include "common/clock.h"
#include "live/live_state.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pb {

// Everything a command body may touch; the shell builds one at start-up, tests build
// one from fakes.
struct CoreContext {
    std::shared_ptr<AppHandle> app;
    std::shared_ptr<LiveState> live;
    std::shared_ptr<ScriptRunner> scripts;
    std::shared_ptr<Opener> opener;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<SendCountdown> countdown;
};

// A command's answer: a JSON value (null, bool or string) or one plain error text.
struct CommandAnswer {
    bool ok = true;
    QJsonValue value;
    QString error;
    // The rest of the command's work, which need not hold up its answer (the clipboard
    // restore after a paste). Whoever sends the answer runs it next, before the next command.
    std::function<void()> follow_up;
};

class Dispatcher {
public:
    explicit Dispatcher(CoreContext context);

    static const QStringList& command_names();
    bool has_command(const QString& name) const;
    // True for a known command whose body must run on the command worker.
    bool runs_on_worker(const QString& name) const;
    // Unknown names and bad arguments are answered with a clear error text, the body
    // not run.
    CommandAnswer dispatch(const QString& name, const QJsonObject& arguments) const;

private:
    CoreContext context_;
};

}  // namespace pb
