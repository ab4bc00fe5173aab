#include "bridge/opener.h"

#include "bridge/child_process.h"

#include <chrono>

namespace pb {

namespace {

// "open" hands the request to Launch Services and returns at once; the bound only keeps a
// wedged Launch Services from freezing the program.
constexpr std::chrono::milliseconds kOpenTimeLimit{30'000};

class MacOpener final : public Opener {
public:
    std::optional<QString> open(const QStringList& arguments) override {
        const ScriptRun run = run_child_process(QStringLiteral("open"), arguments, kOpenTimeLimit);
        if (!run.launched) {
            return run.launch_error;
        }
        return std::nullopt;
    }
};

}  // namespace

std::unique_ptr<Opener> make_platform_opener() {
    return std::make_unique<MacOpener>();
}

}  // namespace pb
