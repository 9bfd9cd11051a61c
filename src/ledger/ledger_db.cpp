#include "ledger/ledger_db.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "base/file_handle.h"
#include "base/numbers.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_schema.h"
#include "ledger/refusal.h"
#include "store/store.h"

namespace hf::ledger {

bool isEmpty(const Value& v) { return std::holds_alternative<std::monostate>(v); }

double numberOf(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) return leadingNumber(*s);
    return 0;
}

std::string plainNumber(double v) {
    if (!std::isfinite(v)) return shortestText(v);
    if (v == 0) return "0";
    // At most 15 significant digits, so a product such as 3000 × 6.97 shows as 20910 and not
    // with the binary noise of its last digit; very large or small numbers without exponent.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string text(buf);
    if (text.find_first_of("eE") == std::string::npos) return text;
    const double rounded = std::strtod(buf, nullptr);
    const auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string textOf(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return plainNumber(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

const std::vector<TableInfo>& ledgerTables() {
    namespace s = schema;
    static const std::vector<TableInfo> tables = {
        {s::holdings::kTable, s::holdings::kColumns}, {s::trades::kTable, s::trades::kColumns},
        {s::account::kTable, s::account::kColumns},   {s::movements::kTable, s::movements::kColumns},
        {s::history::kTable, s::history::kColumns},
    };
    return tables;
}

const std::vector<TableInfo>& ownTables() {
    namespace s = schema;
    static const std::vector<TableInfo> tables = {
        {s::settings::kTable, s::settings::kColumns},
        {s::details::kTable, s::details::kColumns},
    };
    return tables;
}

const ColumnInfo* findColumn(std::span<const ColumnInfo> columns, std::string_view name) {
    for (const auto& c : columns)
        if (name == c.name) return &c;
    return nullptr;
}

const TableInfo* findTable(std::string_view name) {
    for (const auto* list : {&ledgerTables(), &ownTables()})
        for (const auto& t : *list) {
            std::string_view n = t.name;
            if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                    return std::tolower(a) == std::tolower(b);
                }))
                return &t;
        }
    return nullptr;
}

namespace {

std::string declaredType(const ColumnInfo& c) {
    switch (c.kind) {
        case ColumnKind::Text:
            return "VARCHAR(" + std::to_string(c.width) + ")";
        case ColumnKind::Number:
            return "DOUBLE";
        case ColumnKind::Byte:
            return "TINYINT";
        case ColumnKind::Integer:
            return "INTEGER";
    }
    return "TEXT";
}

// What the first bytes of an existing file say about it.
enum class FileKind { Empty, Sqlite, Jet, Ace, Other, Unreadable };

// The first bytes of file, up to head.size(); nothing when it cannot be read. A FIFO, device or
// socket is refused without waiting on it.
std::optional<std::size_t> readHead(const std::filesystem::path& file, std::span<char> head) {
    auto handle = FileHandle::open(file, FileHandle::Mode::Read);
    if (!handle) return std::nullopt;
    auto n = handle->readSome(0, std::as_writable_bytes(head));
    if (!n) return std::nullopt;
    return *n;
}

FileKind inspect(const std::filesystem::path& file) {
    std::array<char, 32> head{};
    const auto read = readHead(file, head);
    if (!read) return FileKind::Unreadable;
    const auto n = *read;
    if (n == 0) return FileKind::Empty;
    if (n >= 19 && std::memcmp(head.data() + 4, "Standard Jet DB", 15) == 0) return FileKind::Jet;
    if (n >= 19 && std::memcmp(head.data() + 4, "Standard ACE DB", 15) == 0) return FileKind::Ace;
    if (n >= 16 && std::memcmp(head.data(), "SQLite format 3\0", 16) == 0) return FileKind::Sqlite;
    return FileKind::Other;
}

void bindAll(sqlite3_stmt* stmt, const std::vector<Value>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const Value& v = params[i];
        if (const auto* d = std::get_if<double>(&v))
            sqlite3_bind_double(stmt, at, *d);
        else if (const auto* s = std::get_if<std::string>(&v))
            sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt, at);
    }
}

Value columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, i);
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
        }
    }
}

}  // namespace

Result<std::unique_ptr<LedgerDb>> LedgerDb::open(const std::filesystem::path& appDir) {
    return openFile(Store(appDir).appFilePath(kLedgerFileName));
}

namespace {

Result<std::unique_ptr<LedgerDb>> refuseKind(FileKind kind, const std::string& name) {
    switch (kind) {
        case FileKind::Jet:
        case FileKind::Ace:
            return refusalError(Refusal::DbAccessFormat, {name});
        case FileKind::Other:
            return refusalError(Refusal::DbNotOurs, {name});
        case FileKind::Unreadable:
            return refusalError(Refusal::DbUnreadable, {name});
        case FileKind::Empty:
        case FileKind::Sqlite:
            break;
    }
    return std::unique_ptr<LedgerDb>{};
}

// Whether the path names a file, nothing, or something that cannot be examined.
enum class Presence { Missing, File, Directory, Special, Unknown };

Presence presenceOf(const std::filesystem::path& file, std::error_code& ec) {
    const auto st = std::filesystem::status(file, ec);
    if (ec) return ec == std::errc::no_such_file_or_directory ? (ec.clear(), Presence::Missing) : Presence::Unknown;
    if (st.type() == std::filesystem::file_type::not_found) return Presence::Missing;
    switch (st.type()) {
        case std::filesystem::file_type::directory:
            return Presence::Directory;
        case std::filesystem::file_type::regular:
            return Presence::File;
        default:  // a FIFO, socket or device: never opened, a read of it could wait for ever
            return Presence::Special;
    }
}

}  // namespace

Result<std::unique_ptr<LedgerDb>> LedgerDb::openFile(const std::filesystem::path& file) {
    return openAt(file, Mode::ReadWrite);
}

Result<std::unique_ptr<LedgerDb>> LedgerDb::openReadOnly(const std::filesystem::path& appDir) {
    return openAt(Store(appDir).appFilePath(kLedgerFileName), Mode::ReadOnly);
}

namespace {

// True when a journal of a write that did not finish stands beside the ledger.
bool interruptedWriteOf(const std::filesystem::path& file) {
    std::error_code ec;
    const auto journal = std::filesystem::path(file.string() + "-journal");
    return std::filesystem::is_regular_file(journal, ec) && std::filesystem::file_size(journal, ec) > 0 && !ec;
}

// True when the header of a SQLite file carries our application id, or none (ledgers made
// before the id was set): another program's file is never opened for writing.
bool mayBeOurs(const std::filesystem::path& file) {
    std::array<char, 72> head{};
    if (readHead(file, head) != head.size()) return false;
    const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(head[i])}; };
    const std::uint32_t id = (byte(68) << 24) | (byte(69) << 16) | (byte(70) << 8) | byte(71);
    return id == 0 || id == static_cast<std::uint32_t>(schema::kApplicationId);
}

Error ledgerInUse(const std::filesystem::path& file) {
    Error e = refusalError(Refusal::LedgerInUse, {file.string()});
    e.path = file;
    return e;
}

bool isBusyCode(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

Error interruptedWriteError(const std::string& name) { return refusalError(Refusal::DbInterruptedWrite, {name}); }

}  // namespace

Result<std::unique_ptr<LedgerDb>> LedgerDb::openAt(const std::filesystem::path& file, Mode mode) {
    const std::string name = file.string();
    std::error_code ec;
    const Presence presence = presenceOf(file, ec);
    if (presence == Presence::Unknown)
        return refusalError(Refusal::DbFolderUnreachable, {name, systemReason(ec.value())});
    if (presence == Presence::Directory) return refusalError(Refusal::DbIsFolder, {name});
    if (struct stat st{}; presence == Presence::Special && ::stat(file.c_str(), &st) == 0)
        return notRegularFile(file, st.st_mode);
    const bool exists = presence == Presence::File;
    FileKind kind = FileKind::Empty;
    if (exists) {
        kind = inspect(file);
        if (auto refusedKind = refuseKind(kind, name); !refusedKind) return refusedKind.error();
    }
    // A read finds a missing or empty file as an empty ledger and leaves the disk alone.
    const bool readOnly = mode == Mode::ReadOnly;
    if (readOnly && (!exists || kind == FileKind::Empty))
        return std::unique_ptr<LedgerDb>(new LedgerDb(file, nullptr, true));
    // A write stopped part way (a kill, a power cut) leaves its journal beside the ledger; the
    // first read must roll it back, which a read-only handle cannot do. Such a read opens our
    // ledger for writing, and the handle is then kept from any change but the rollback.
    const bool rollBack = readOnly && interruptedWriteOf(file) && kind == FileKind::Sqlite && mayBeOurs(file);
    // SQLite says why it cannot create a new ledger poorly (on a read-only disk: "no such file").
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (!exists && !readOnly && ::access(folder.c_str(), W_OK) != 0)
        return refusalError(Refusal::DbCannotCreate, {name, systemReason(errno)});
    sqlite3* raw = nullptr;
    const int flags =
        (readOnly && !rollBack ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE)) |
        SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    std::unique_ptr<LedgerDb> db(new LedgerDb(file, raw, readOnly));
    if (rc != SQLITE_OK) return db->sqlError(Refusal::DbCannotOpen, name);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_extended_result_codes(raw, 1);
    if (auto st = db->checkOwnership(); !st) {
        // A journal beside the ledger is also there while another program writes: busy is
        // that, not a write that was cut off.
        if (isBusyCode(sqlite3_extended_errcode(raw))) return ledgerInUse(file);
        if (rollBack || interruptedWriteOf(file)) return interruptedWriteError(name);
        return st.error();
    }
    if (rollBack)
        if (auto st = db->execute("PRAGMA query_only=1", {}); !st) return st.error();
    if (!readOnly) {
        if (auto st = db->checkIntact(); !st) return st.error();
        if (auto st = db->execute("PRAGMA synchronous=FULL", {}); !st) return st.error();
        if (auto st = db->migrate(); !st) return st.error();
    }
    if (auto st = db->loadTableNames(); !st) return st.error();
    return db;
}

LedgerDb::~LedgerDb() {
    if (!m_db) return;
    if (m_inTransaction) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

namespace {

// Why SQLite failed, in the user's words (its own messages are English).
std::string reasonOfCode(int code, int system) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "数据库正被另一个程序使用";
        case SQLITE_FULL:
            return systemReason(ENOSPC);
        case SQLITE_READONLY:
            return systemReason(EROFS);
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return systemReason(EACCES);
        case SQLITE_NOMEM:
            return systemReason(ENOMEM);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "数据库文件已损坏或不是数据库";
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            return systemReason(system != 0 ? system : EIO);
        case SQLITE_CONSTRAINT:
            return "数据不符合数据表的约束";
        default:
            return "数据库错误 " + std::to_string(code);
    }
}

std::string sqliteReason(sqlite3* db) { return reasonOfCode(sqlite3_extended_errcode(db), sqlite3_system_errno(db)); }

}  // namespace

namespace {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

Connection openConnection(const std::filesystem::path& file, int flags) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 10000);
    sqlite3_extended_result_codes(raw, 1);
    return Connection(raw);
}

}  // namespace

Status LedgerDb::snapshotTo(const std::filesystem::path& target) const {
    if (!m_db) return success();
    const Connection to = openConnection(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to) return refusalError(Refusal::BackupCannotCreate, {target.string(), systemReason(EIO)});
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", m_db, "main");
    if (!backup) return refusalError(Refusal::BackupFailed, {m_path.string(), sqliteReason(to.get())});
    // All pages in one step: one consistent state. The step's own code says why it failed; the
    // connections' last error is not it.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) return success();
    if (isBusyCode(rc)) return ledgerInUse(m_path);
    return refusalError(Refusal::BackupFailed, {m_path.string(), reasonOfCode(rc, 0)});
}

bool LedgerDb::fileIsIntact(const std::filesystem::path& file) {
    const Connection db = openConnection(file, SQLITE_OPEN_READONLY);
    if (!db) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) return false;
    bool intact = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        intact = text && std::string_view(text) == "ok";
    }
    sqlite3_finalize(stmt);
    return intact;
}

Error LedgerDb::sqlError(Refusal entry, std::string subject) const {
    // A statement that waited out the busy timeout: another program holds the ledger.
    if (m_db && isBusyCode(sqlite3_extended_errcode(m_db))) return ledgerInUse(m_path);
    return refusalError(entry, {std::move(subject), m_db ? sqliteReason(m_db) : systemReason(ENOMEM)});
}

Result<int> LedgerDb::pragmaNumber(const char* pragma) {
    auto rows = query(std::string("SELECT 0, ") + pragma + " FROM pragma_" + pragma, {});
    if (!rows) return rows.error();
    return rows->empty() ? 0 : static_cast<int>(numberOf((*rows)[0].values[0]));
}

Result<std::set<std::string>> LedgerDb::storedTableNames() {
    auto existing = query("SELECT 0, name FROM sqlite_master WHERE type = 'table'", {});
    if (!existing) return refusalError(Refusal::DbTablesUnreadable, {m_path.string(), errorText(existing.error())});
    std::set<std::string> names;
    for (const auto& r : *existing) {
        std::string n = textOf(r.values[0]);
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
        names.insert(n);
    }
    return names;
}

Status LedgerDb::loadTableNames() {
    auto names = storedTableNames();
    if (!names) return names.error();
    m_tables = std::move(*names);
    return success();
}

bool LedgerDb::hasTable(std::string_view table) const {
    std::string n(table);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return m_tables.contains(n);
}

// A file is a ledger of this system when it carries our application id, or, as ledgers made
// before the id was set, when it holds one of the five ledger tables or no table at all.
// Another program's SQLite file of the same name is never written.
Status LedgerDb::checkOwnership() {
    auto app = pragmaNumber("application_id");
    if (!app) return app.error();
    if (*app == schema::kApplicationId) return success();
    auto names = storedTableNames();
    if (!names) return names.error();
    bool ours = *app == 0 && names->empty();
    for (const auto& t : ledgerTables()) ours = ours || (*app == 0 && names->contains(t.name));
    if (ours) return success();
    return refusalError(Refusal::DbOtherSqlite, {m_path.string()});
}

// A damaged file is never written: every connection that may write first runs SQLite's quick
// check over the whole file (a ledger is small; the check reads each page once). A file that
// fails it, or cannot even be read for it, is refused with the way out.
Status LedgerDb::checkIntact() {
    auto rows = query("SELECT 0, quick_check FROM pragma_quick_check(1)", {});
    if (!rows && rows.error().kind == Error::Kind::Busy) return rows.error();
    const bool intact = rows && !rows->empty() && textOf(rows->front().values[0]) == "ok";
    if (intact) return success();
    return refusalError(Refusal::LedgerDamaged, {m_path.string()});
}

namespace {

// Adds the missing tables of a list and the missing columns of its existing tables.
std::string createMissing(const std::vector<TableInfo>& tables, const std::set<std::string>& names,
                          const std::function<std::set<std::string>(const char*)>& columnsOf) {
    std::string sql;
    for (const auto& t : tables) {
        if (names.contains(t.name)) {
            const auto have = columnsOf(t.name);
            for (const auto& c : t.columns)
                if (!have.contains(c.name))
                    sql += std::string("ALTER TABLE ") + t.name + " ADD COLUMN " + c.name + " " + declaredType(c) + ";";
            continue;
        }
        sql += std::string("CREATE TABLE ") + t.name + " (";
        for (size_t i = 0; i < t.columns.size(); ++i)
            sql += (i ? ", " : "") + std::string(t.columns[i].name) + " " + declaredType(t.columns[i]);
        sql += ");";
    }
    return sql;
}

}  // namespace

// Brings the file to schema::kVersion in one transaction: each step adds what its version
// introduced, in order. Table and column names come from the schema, never from outside input.
Status LedgerDb::migrate() {
    auto version = pragmaNumber("user_version");
    if (!version) return version.error();
    if (*version > schema::kVersion) return refusalError(Refusal::DbNewerVersion, {m_path.string()});
    auto names = storedTableNames();
    if (!names) return names.error();
    auto columnsOf = [this](const char* table) {
        std::set<std::string> have;
        auto cols = query(std::string("SELECT 0, name FROM pragma_table_info('") + table + "')", {});
        if (!cols) return have;
        for (const auto& r : *cols) {
            std::string n = textOf(r.values[0]);
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
            have.insert(n);
        }
        return have;
    };
    // Version 1: the five ledger tables. Version 2: settings and trade details.
    const std::vector<const std::vector<TableInfo>*> steps = {&ledgerTables(), &ownTables()};
    std::string sql;
    for (size_t v = 0; v < steps.size(); ++v) sql += createMissing(*steps[v], *names, columnsOf);
    auto app = pragmaNumber("application_id");
    if (!app) return app.error();
    if (sql.empty() && *version == schema::kVersion && *app == schema::kApplicationId) return success();
    sql = "BEGIN IMMEDIATE;" + sql + "PRAGMA user_version = " + std::to_string(schema::kVersion) +
          ";PRAGMA application_id = " + std::to_string(schema::kApplicationId) + ";COMMIT;";
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string text = msg ? msg : "";
        sqlite3_free(msg);
        const bool busy = isBusyCode(sqlite3_extended_errcode(m_db));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (busy) return ledgerInUse(m_path);
        return refusalError(Refusal::DbCannotCreateTables, {m_path.string(), text});
    }
    return success();
}

Status LedgerDb::execute(const std::string& sql, const std::vector<Value>& params) {
    if (!m_db) return refusalError(Refusal::DbReadOnly, {m_path.string()});
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return sqlError(Refusal::DbStatementFailed, m_path.string());
    bindAll(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlError(Refusal::DbStatementFailed, m_path.string());
    return success();
}

Result<std::vector<LedgerDb::Row>> LedgerDb::query(const std::string& sql, const std::vector<Value>& params) {
    // A ledger read from a missing or empty file holds no rows.
    if (!m_db) return std::vector<Row>{};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return sqlError(Refusal::DbStatementFailed, m_path.string());
    bindAll(stmt, params);
    std::vector<Row> rows;
    const int n = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row{sqlite3_column_int64(stmt, 0), {}};
        row.values.reserve(static_cast<size_t>(n - 1));
        for (int i = 1; i < n; ++i) row.values.push_back(columnValue(stmt, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlError(Refusal::DbStatementFailed, m_path.string());
    return rows;
}

std::int64_t LedgerDb::lastInsertRowid() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

Status LedgerDb::begin() {
    if (m_readOnly) return refusalError(Refusal::DbReadOnly, {m_path.string()});
    if (m_inTransaction) return refusalError(Refusal::DbTransactionOpen, {m_path.string()});
    if (auto st = execute("BEGIN IMMEDIATE", {}); !st) return st;
    m_inTransaction = true;
    return success();
}

Status LedgerDb::commit() {
    if (!m_inTransaction) return refusalError(Refusal::DbNoTransaction, {m_path.string()});
    if (auto st = execute("COMMIT", {}); !st) {
        if (auto rolledBack = rollback(); !rolledBack)
            return refusalError(Refusal::DbCommitAndRollbackFailed,
                                {errorText(st.error()), errorText(rolledBack.error())});
        return st;
    }
    m_inTransaction = false;
    return success();
}

Status LedgerDb::rollback() {
    if (!m_inTransaction) return refusalError(Refusal::DbNoTransaction, {m_path.string()});
    m_inTransaction = false;
    Status st = success();
    if (sqlite3_get_autocommit(m_db) == 0) st = execute("ROLLBACK", {});
    return st;
}

Status LedgerDb::afterWrite() {
    ++m_writes;
    if (m_afterWrite) return m_afterWrite(m_writes);
    return success();
}

}  // namespace hf::ledger
