#include "bridge/opener.h"

namespace pb {

namespace {

// Outside macOS there is no "open" with macOS's meaning (on Debian "open" is openvt,
// which switches virtual terminals), so nothing is started and the caller learns why.
class UnavailableOpener final : public Opener {
public:
    std::optional<QString> open(const QStringList&) override {
        return QStringLiteral("the macOS open program is not available on this platform");
    }
};

}  // namespace

std::unique_ptr<Opener> make_platform_opener() {
    return std::make_unique<UnavailableOpener>();
}

}  // namespace pb
