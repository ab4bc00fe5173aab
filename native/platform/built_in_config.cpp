#include "platform/built_in_config.h"

#include "build_config.h"

namespace pb {

QString product_name() { return QString::fromUtf8(build_config::product_name); }
QString app_version() { return QString::fromUtf8(build_config::version); }
QString app_identifier() { return QString::fromUtf8(build_config::identifier); }
QString service_origin() { return QString::fromUtf8(build_config::service_origin); }
QString update_endpoint() { return QString::fromUtf8(build_config::update_endpoint); }
QString update_public_key() { return QString::fromUtf8(build_config::update_pubkey); }

QStringList http_allow_list() {
    QStringList patterns{service_origin() + QStringLiteral("/*"), QStringLiteral("http://127.0.0.1:8787/*"),
                         QStringLiteral("http://localhost:8787/*")};
    patterns.removeDuplicates();
    return patterns;
}

QString platform_name() {
#if defined(__APPLE__)
    const char* os = "darwin";
#elif defined(_WIN32)
    const char* os = "windows";
#else
    const char* os = "linux";
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
    const char* cpu = "aarch64";
#elif defined(__x86_64__) || defined(_M_X64)
    const char* cpu = "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
    const char* cpu = "i686";
#else
    const char* cpu = "unknown";
#endif
    return QStringLiteral("%1-%2").arg(QLatin1String(os), QLatin1String(cpu));
}

}  // namespace pb
