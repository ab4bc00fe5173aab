#pragma once

#include <QString>
#include <QStringList>

namespace pb {

// The program's identity and deployment values, fixed at build time.
QString product_name();
QString app_version();
QString app_identifier();
QString service_origin();
// URL patterns the pages may fetch: the service origin and loopback port 8787 by number
// and by name, each followed by "/*".
QStringList http_allow_list();
QString update_endpoint();
// The minisign public key: base64 of the whole .pub file (152 characters) or its key line.
QString update_public_key();
// The updater's name for the running build: operating system and processor.
QString platform_name();

}  // namespace pb
