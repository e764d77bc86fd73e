// The databases found at start-up: up to 15 home files of the current directory, with the texts
// of their database menu lines; built once and never changed during the run.
#pragma once

#include "database/state.h"

namespace database {

// Fills the catalogue from the home files of the current directory (at most 15, in name
// order); shows the limit notice once for every home file beyond the fifteenth.
void DiscoverDatabases();
void DatabaseLimitNotice();
// The error screen for a directory without databases; waits for a key.
void NoDatabaseScreen();

}  // namespace database
