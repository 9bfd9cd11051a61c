#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hf::test {

// Every file under dir by relative path with its bytes; the ledger by its rows instead, since
// a database copied through SQLite differs from its source in header counters only.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& dir);

// Every row of every table, as text: the ledger compared by what it holds.
std::string databaseRows(const std::filesystem::path& file);

// Runs SQL on the database file, creating it when missing; fails the test on an error.
void execSql(const std::filesystem::path& file, const std::string& sql);

}  // namespace hf::test
