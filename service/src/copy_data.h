#pragma once

#include "sql.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pb::service {

struct CopyCount {
    std::string table;
    std::int64_t copied = 0;  // new in the target
    std::int64_t found = 0;   // in the source
};

// Copies the chatters' records (accounts with their keys, creators, fans, suggestions
// with their feedback, win-back drips) from one database into another, in one transaction
// of the target. Accounts get the target's own ids and are recognised again by their keys,
// so a second run copies nothing. Operator tokens arrive as plain keys of their account:
// operator rights and provider settings stay with each database's own operator.
std::vector<CopyCount> copy_data(Connection& from, Connection& to);

}  // namespace pb::service
