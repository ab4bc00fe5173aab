#pragma once

#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace pb {

// The page's address for a route ("panel", "settings"): the embedded front-end, or the
// development server when the build asks for it.
QUrl frontend_url(const QString& route);

// Must run before the QApplication is created: Chromium fixes its schemes at start.
void register_frontend_scheme();
// Serves the embedded front-end to pages of `profile` and blocks every other request
// of theirs (they reach the network through the allow-listed fetch facility). Main thread.
void install_frontend(QWebEngineProfile& profile);

}  // namespace pb
