#pragma once

#include "bridge/opener.h"
#include "bridge/script_runner.h"

#include <QString>

#include <optional>

namespace pb {

extern const QString FRONTMOST_APP_SCRIPT;
extern const QString ACCESSIBILITY_PANE_URL;

// The strict read's rule: an error code for a finished run, or nothing when it succeeded.
std::optional<QString> classify_script_failure(const ScriptRun& run);

bool check_accessibility(ScriptRunner& scripts);
// Nothing on success, "open failed: " + reason otherwise.
std::optional<QString> open_accessibility_settings(Opener& opener);

}  // namespace pb
