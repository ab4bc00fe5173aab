#pragma once

#include "bridge/script_runner.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace pb::testing {

// Records every script it is asked to run and answers from per-script handlers (a
// finished run with status 0 and no output when none is set). Handlers run outside the
// lock, so they may act on other fakes, e.g. put a "copied" text on a fake clipboard.
class FakeScriptRunner final : public ScriptRunner {
public:
    using Handler = std::function<ScriptRun(const QString& script)>;

    ScriptRun run(const QString& script) override {
        Handler handler;
        std::function<void(const QString&)> observer;
        {
            std::lock_guard lock(mutex_);
            scripts_.push_back(script);
            const auto it = handlers_.find(script);
            handler = it != handlers_.end() ? it->second : default_handler_;
            observer = observer_;
        }
        if (observer) {
            observer(script);
        }
        return handler ? handler(script) : ScriptRun::finished(0, {}, {});
    }

    void on(const QString& script, Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_[script] = std::move(handler);
    }
    void answer(const QString& script, const ScriptRun& run) {
        on(script, [run](const QString&) { return run; });
    }
    void on_any_other(Handler handler) {
        std::lock_guard lock(mutex_);
        default_handler_ = std::move(handler);
    }
    // Called with each script before it is answered.
    void set_observer(std::function<void(const QString&)> observer) {
        std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }

    std::vector<QString> scripts() const {
        std::lock_guard lock(mutex_);
        return scripts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QString> scripts_;
    std::map<QString, Handler> handlers_;
    Handler default_handler_;
    std::function<void(const QString&)> observer_;
};

}  // namespace pb::testing
