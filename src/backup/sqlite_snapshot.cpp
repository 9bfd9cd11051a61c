#include "backup/sqlite_snapshot.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace hf {
namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;

// How long a copy waits for a writer holding the database before giving up.
constexpr int kBusyMilliseconds = 10000;

DbHandle openDb(const std::filesystem::path& file, int flags) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.c_str(), &raw, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, kBusyMilliseconds);
    return DbHandle(raw);
}

Error snapshotError(const std::filesystem::path& file, sqlite3* db) {
    return hf::refused("无法复制账本数据库 " + file.string() + "：" + (db ? sqlite3_errmsg(db) : "无法打开"));
}

}  // namespace

Status snapshotDatabase(const std::filesystem::path& source, const std::filesystem::path& target) {
    // Read-write without create, so a journal left by a crashed writer is rolled back first.
    DbHandle from = openDb(source, SQLITE_OPEN_READWRITE);
    if (!from) return snapshotError(source, nullptr);
    DbHandle to = openDb(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to) return snapshotError(target, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup) return snapshotError(target, to.get());
    // All pages in one step: one consistent state. A writer holding the database longer than
    // the busy timeout makes the step fail rather than wait for ever.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return snapshotError(source, from.get());
    return success();
}

bool databaseIsIntact(const std::filesystem::path& file) {
    DbHandle db = openDb(file, SQLITE_OPEN_READONLY);
    if (!db) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) return false;
    bool intact = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        intact = text && std::string(text) == "ok";
    }
    sqlite3_finalize(stmt);
    return intact;
}

}  // namespace hf
