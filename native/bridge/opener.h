#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pb {

// Starts the platform's "open" program (macOS) and waits for it. Nothing on a finished
// run whatever its exit status; the launch error's description otherwise. Elsewhere a
// stand-in that fails with a clear reason: Debian's "open" is openvt and must never run.
class Opener {
public:
    virtual ~Opener() = default;
    virtual std::optional<QString> open(const QStringList& arguments) = 0;
};

std::unique_ptr<Opener> make_platform_opener();

}  // namespace pb
