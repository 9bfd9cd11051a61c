#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "ledger/ledger_schema.h"

struct sqlite3;

namespace hf::ledger {

enum class Refusal;

// The ledger database file in AppDir.
inline constexpr const char* kLedgerFileName = "hfjysjk.mdb";

// A column value: nothing (NULL), a number (double precision) or a text.
using Value = std::variant<std::monostate, double, std::string>;

bool isEmpty(const Value& v);
// A number column read as a number; a text reads from its start, nothing reads as 0.
double numberOf(const Value& v);
// A number as plain decimal text with at most 15 significant digits and no exponent:
// 100000 gives "100000", 12.5 gives "12.5", 0.1 + 0.2 gives "0.3".
std::string plainNumber(double v);
// Plain text: numbers in their shortest decimal form, nothing as the empty text.
std::string textOf(const Value& v);

struct TableInfo {
    const char* name;
    std::span<const ColumnInfo> columns;  // the table's column table (ledger_schema.h)
};

// The five tables of the ledger with their columns in stored order.
const std::vector<TableInfo>& ledgerTables();
// The tables this system adds beside them (settings, trade details).
const std::vector<TableInfo>& ownTables();
const TableInfo* findTable(std::string_view name);
// The column of that name in a column table; nothing when the table has none.
const ColumnInfo* findColumn(std::span<const ColumnInfo> columns, std::string_view name);

// One connection to the ledger database. Opening for writing creates a missing file and brings
// it to the current schema version (the five ledger tables and the tables this system adds);
// a file that is not a ledger of this system (an Access/Jet file, another program's SQLite
// file) is refused and never written. Opening read-only runs no set-up and writes nothing: a
// missing or empty file reads as an empty ledger. Every value reaches SQL as a bound parameter.
class LedgerDb final {
public:
    static Result<std::unique_ptr<LedgerDb>> open(const std::filesystem::path& appDir);
    static Result<std::unique_ptr<LedgerDb>> openFile(const std::filesystem::path& file);
    static Result<std::unique_ptr<LedgerDb>> openReadOnly(const std::filesystem::path& appDir);

    ~LedgerDb();
    LedgerDb(const LedgerDb&) = delete;
    LedgerDb& operator=(const LedgerDb&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    // Whether the file holds the table (a read-only ledger may predate some tables).
    bool hasTable(std::string_view table) const;

    // Transactions over the whole database; a connection closed with an open transaction rolls
    // it back. Screens read their rows again after every use case, stored or rolled back.
    Status begin();
    Status commit();
    Status rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Runs one statement whose values are all bound parameters (?1, ?2, ...).
    Status execute(const std::string& sql, const std::vector<Value>& params);
    // Rows of a query: rowid first, then the selected columns.
    struct Row {
        std::int64_t rowid;
        std::vector<Value> values;
    };
    Result<std::vector<Row>> query(const std::string& sql, const std::vector<Value>& params);
    std::int64_t lastInsertRowid() const;

    // Copies the whole ledger into target (a new or empty file) through SQLite's online backup,
    // in one step under a read lock: a program writing the ledger meanwhile waits for the copy
    // or is waited for, so the copy is always one committed state. An empty ledger leaves
    // target empty. A writer holding the ledger beyond the busy timeout fails it with
    // "账本正被另一个程序使用".
    Status snapshotTo(const std::filesystem::path& target) const;
    // True when the database file passes SQLite's whole integrity check (every page read).
    static bool fileIsIntact(const std::filesystem::path& file);

    // Test hook: runs after each stored row change (insert, update, delete); an error it
    // returns fails that change, as a failing disk would.
    void setAfterWriteHook(std::function<Status(int writeNumber)> hook) { m_afterWrite = std::move(hook); }
    Status afterWrite();

private:
    enum class Mode { ReadWrite, ReadOnly };
    LedgerDb(std::filesystem::path path, sqlite3* db, bool readOnly)
        : m_path(std::move(path)), m_db(db), m_readOnly(readOnly) {}
    static Result<std::unique_ptr<LedgerDb>> openAt(const std::filesystem::path& file, Mode mode);
    Status checkOwnership();
    Status checkIntact();
    Status migrate();
    Status loadTableNames();
    Result<int> pragmaNumber(const char* pragma);
    Result<std::set<std::string>> storedTableNames();
    Error sqlError(Refusal entry, std::string subject) const;

    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    std::set<std::string> m_tables;
    bool m_inTransaction = false;
    std::function<Status(int)> m_afterWrite;
    int m_writes = 0;
};

// Commits on request; rolls back when it goes out of scope uncommitted.
class Transaction final {
public:
    explicit Transaction(LedgerDb& db) : m_db(db) { m_status = db.begin(); }
    // A rollback that fails here has nobody to tell; the connection then rolls the
    // transaction back when it closes, and the next begin() reports the open transaction.
    ~Transaction() {
        if (m_status.ok() && !m_done && !m_db.rollback()) m_failedRollback = true;
    }
    const Status& status() const { return m_status; }
    Status commit() {
        m_done = true;
        return m_db.commit();
    }
    Status rollback() {
        m_done = true;
        return m_db.rollback();
    }

private:
    LedgerDb& m_db;
    Status m_status = success();
    bool m_done = false;
    bool m_failedRollback = false;
};

}  // namespace hf::ledger
