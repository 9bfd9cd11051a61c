#pragma once

#include <filesystem>

#include "base/result.h"

namespace hf {

// Copies the SQLite database source into the (new or empty) file target through SQLite's
// online backup, in one step under a read lock: a program writing the database meanwhile
// waits for the copy or is waited for, so the copy is always one committed state.
Status snapshotDatabase(const std::filesystem::path& source, const std::filesystem::path& target);

// True when the database file passes SQLite's integrity check.
bool databaseIsIntact(const std::filesystem::path& file);

}  // namespace hf
