#pragma once

#include "bridge/opener.h"
#include "bridge/script_runner.h"
#include "common/app_handle.h"
#include "common/clock.h"

#include <QString>

#include <memory>
#include <optional>

namespace pb {

extern const QString COPY_KEYSTROKE_SCRIPT;
extern const QString SELECT_ALL_KEYSTROKE_SCRIPT;
extern const QString DELETE_KEYSTROKE_SCRIPT;
extern const QString PASTE_KEYSTROKE_SCRIPT;
extern const QString RETURN_KEYSTROKE_SCRIPT;

QString activation_script(const QString& app_name);
// Paste, wait 120 ms inside the script, press Return: one run, so nothing can come between.
QString paste_and_send_script();

// Never fails: the copied selection, else the earlier clipboard text, else "".
QString capture_selection(AppHandle& app, ScriptRunner& scripts, Clock& clock);

struct PasteRequest {
    QString text;
    bool also_send = false;
    std::optional<QString> target_app;
    bool replace_existing = false;
};

// Nothing on success, the error text otherwise. The app handle and clock are shared
// because a successful paste hands them to a detached clipboard-restore thread.
std::optional<QString> paste_text(const std::shared_ptr<AppHandle>& app, ScriptRunner& scripts,
                                  const std::shared_ptr<Clock>& clock, const PasteRequest& request);

std::optional<QString> focus_infloww(Opener& opener);

}  // namespace pb
