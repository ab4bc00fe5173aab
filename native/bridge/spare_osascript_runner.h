#pragma once

#include "bridge/child_process.h"
#include "bridge/script_runner.h"

namespace pb {

// Runs each script on an osascript started ahead of time: osascript given no script
// argument reads the script from its standard input and runs it at the input's end. The
// hotkey's copy keystroke so costs no process start, and the wait after it still counts
// from the keystroke having been sent. One thread only (see SpareChildProcess).
class SpareOsascriptRunner final : public ScriptRunner {
public:
    SpareOsascriptRunner();

    // Starts the waiting osascript, so that even the first script finds one.
    void prepare() { spare_.prepare(); }
    ScriptRun run(const QString& script) override;

private:
    SpareChildProcess spare_;
};

}  // namespace pb
