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

QByteArray read_all(std::FILE* stream) {
    QByteArray bytes;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, stream)) {
        bytes.append(buffer, static_cast<qsizetype>(count));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const bool from_input = argc == 1;
    if (!from_input && (argc != 3 || std::strcmp(argv[1], "-e") != 0)) {
        write_all(stderr, "usage: osascript [-e SCRIPT] (fake-infloww; no -e: the script on stdin)\n");
        return 1;
    }
    // Like osascript, read the whole script before touching anything: a copy started
    // ahead of time waits here, holding no lock, and sees the state of when it runs.
    const QString script = from_input ? QString::fromUtf8(read_all(stdin)) : QString::fromUtf8(argv[2]);
    if (script.isEmpty()) {
        return 0;  // an empty script does nothing, as osascript's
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
    const pb::fake::Outcome outcome = infloww.run(script);
    write_all(stdout, outcome.out);
    write_all(stderr, outcome.err);
    return outcome.status;
}
