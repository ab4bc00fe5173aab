// A stand-in for macOS's osascript that plays System Events and Infloww on a folder of
// files, so the core's script runs can be tested on Linux. See README.md.
#include "clipboard.h"
#include "fake_infloww.h"
#include "state_folder.h"

#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

void write_all(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// A knob for tests of slow or hung scripts; waited before taking the lock so that other
// runs are not held up.
void apply_delay(const pb::fake::StateFolder& state) {
    bool ok = false;
    const int delay_ms = state.read_text(QStringLiteral("delay_ms")).trimmed().toInt(&ok);
    if (ok && delay_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-e") != 0) {
        write_all(stderr, "usage: osascript -e SCRIPT (fake-infloww)\n");
        return 1;
    }
    const QString state_path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("FAKE_INFLOWW_STATE"));
    if (state_path.isEmpty()) {
        write_all(stderr, "fake-infloww: FAKE_INFLOWW_STATE names no state folder\n");
        return 1;
    }
    pb::fake::StateFolder state(state_path);
    apply_delay(state);
    if (!state.lock()) {
        write_all(stderr, "fake-infloww: " + state.error().toUtf8() + '\n');
        return 1;
    }
    const auto clipboard = pb::fake::make_clipboard(state);
    pb::fake::FakeInfloww infloww(state, *clipboard);
    const pb::fake::Outcome outcome = infloww.run(QString::fromUtf8(argv[2]));
    write_all(stdout, outcome.out);
    write_all(stderr, outcome.err);
    return outcome.status;
}
