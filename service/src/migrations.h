#pragma once

#include "sql.h"

namespace pb::service {

// Brings the schema up to the newest version, each step once, recorded in
// schema_migrations. Instances starting together on one PostgreSQL take turns.
void migrate_schema(Connection& c);

// The newest schema version this build knows.
int schema_version();

}  // namespace pb::service
