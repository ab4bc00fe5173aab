#pragma once

namespace pb {

// SIGTERM, SIGINT and SIGHUP end the event loop (status 128 + signal) instead of the
// process, so the web engine shuts its helper processes down; killed outright, they
// would stay behind. Main thread, once, after the QApplication exists.
void quit_on_termination_signals();

}  // namespace pb
