/*
 * Helpers that let the backup tests compare data directories. contentsOf maps each path under a
 * directory to its bytes, except the ledger, which it takes as rows from databaseRows; execSql
 * runs SQL against a database file to build test data.
 */
#include "backup/backup_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ledger/ledger_db.h"

namespace hf::test {
namespace fs = std::filesystem;

std::string databaseRows(const fs::path& file) {
    sqlite3* db = nullptr;
    // Opened read-only; a failed open is recorded as a test failure, but the function goes on.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> tables;
    auto collect = [](void* out, int, char** values, char**) {
        // Keeps the first column, the table name, with NULL as an empty string.
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
        return 0;
    };
    // Sorted by name, so the text does not depend on creation order.
    sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", collect, &tables, nullptr);
    std::string rows;
    for (const std::string& table : tables) {
        std::vector<std::string> lines;
        auto line = [](void* out, int n, char** values, char**) {
            std::string text;
            // Each row is its values followed by '|', with NULL written as "NULL"; rows keep the
            // order SELECT * returns them in.
            for (int i = 0; i < n; ++i) text += std::string(values[i] ? values[i] : "NULL") + "|";
            static_cast<std::vector<std::string>*>(out)->push_back(text);
            return 0;
        };
        sqlite3_exec(db, ("SELECT * FROM \"" + table + "\"").c_str(), line, &lines, nullptr);
        rows += table + ":\n";
        for (const auto& l : lines) rows += l + "\n";
    }
    sqlite3_close(db);
    return rows;
}

std::map<std::string, std::string> contentsOf(const fs::path& dir) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Relative, '/'-separated keys let two directories in different places compare equal.
        const std::string name = entry.path().lexically_relative(dir).generic_string();
        if (entry.is_symlink()) {
            // Links are recorded only as present, and their targets are not read.
            contents[name] = "link";
        } else if (entry.is_directory()) {
            // Directories get a trailing '/' key, so an empty directory still counts.
            contents[name + "/"] = "";
        } else if (name == ledger::kLedgerFileName) {
            contents[name] = databaseRows(entry.path());
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            contents[name] = bytes.str();
        }
    }
    return contents;
}

void execSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // The error message, if any, is allocated by SQLite and released with sqlite3_free, which
    // accepts null.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

}  // namespace hf::test
