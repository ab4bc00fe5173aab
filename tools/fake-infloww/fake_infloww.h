#pragma once

#include "clipboard.h"
#include "state_folder.h"

#include <QByteArray>
#include <QString>

namespace pb::fake {

struct Outcome {
    int status = 0;
    QByteArray out;
    QByteArray err;
};

// Acts out one script the way macOS and Infloww would, on the state folder's files.
class FakeInfloww {
public:
    FakeInfloww(StateFolder& state, Clipboard& clipboard) : state_(state), clipboard_(clipboard) {}

    Outcome run(const QString& script);

private:
    Outcome activate(const QString& name);
    Outcome system_events(const QString& script);
    Outcome act(const QString& script);
    std::optional<Outcome> forced_outcome(const QString& kind) const;

    bool infloww_frontmost() const;
    void press(const QString& key);
    void copy();
    void select_all();
    void delete_key();
    void paste();
    void press_return();

    StateFolder& state_;
    Clipboard& clipboard_;
};

}  // namespace pb::fake
