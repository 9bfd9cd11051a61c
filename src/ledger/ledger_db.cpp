#include "ledger/ledger_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "base/numbers.h"
#include "ledger/row_set.h"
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
    using K = ColumnKind;
    static const std::vector<TableInfo> tables = {
        {"gpclb",
         {{"gp_bh", K::Text, 6},
          {"gp_mc", K::Text, 4},
          {"gp_zmsl", K::Number, 0},
          {"gp_pjjg", K::Number, 0},
          {"gp_cbze", K::Number, 0},
          {"gp_cpj", K::Number, 0},
          {"gp_sjj", K::Number, 0},
          {"gp_jxjg", K::Number, 0},
          {"gp_hljg", K::Number, 0},
          {"gp_gjj", K::Number, 0},
          {"gp_lcbs", K::Number, 0},
          {"gp_cbps", K::Number, 0},
          {"gp_date", K::Text, 8},
          {"gp_sqh", K::Byte, 0}}},
        {"jygpb",
         {{"jy_date", K::Text, 8},
          {"jy_type", K::Text, 4},
          {"gp_nom", K::Text, 6},
          {"gp_name", K::Text, 4},
          {"jy_sl", K::Number, 0},
          {"jy_dj", K::Number, 0},
          {"jy_fy", K::Number, 0},
          {"jy_ze", K::Number, 0},
          {"jy_sq", K::Byte, 0}}},
        {"jyzjb", {{"jy_ye", K::Number, 0}, {"jy_date", K::Text, 8}}},
        {"zjglb", {{"zj_date", K::Text, 8}, {"zj_type", K::Text, 1}, {"zj_je", K::Number, 0}, {"zj_ye", K::Number, 0}}},
        {"hfzjfx", {{"zjdate", K::Text, 8}, {"gpj", K::Number, 0}, {"zzj", K::Number, 0}, {"zj", K::Number, 0}}},
    };
    return tables;
}

const TableInfo* findTable(std::string_view name) {
    for (const auto& t : ledgerTables()) {
        std::string_view n = t.name;
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(),
                                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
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
    }
    return "TEXT";
}

// What the first bytes of an existing file say about it.
enum class FileKind { Empty, Sqlite, Jet, Ace, Other, Unreadable };

FileKind inspect(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return FileKind::Unreadable;
    std::array<char, 32> head{};
    in.read(head.data(), head.size());
    const auto n = in.gcount();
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

Result<std::unique_ptr<LedgerDb>> LedgerDb::openFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (exists) {
        if (std::filesystem::is_directory(file, ec)) return refused("帐务数据库 " + name + " 是一个目录，不是数据库文件", file);
        switch (inspect(file)) {
            case FileKind::Jet:
            case FileKind::Ace:
                return refused("帐务数据库 " + name +
                             " 是 Access (Jet) "
                             "格式的数据库，本系统不能读取。文件未作任何改动；请将其中的数据转入新的帐务数据库，"
                             "或将该文件移走后由系统新建。",
                               file);
            case FileKind::Other:
                return refused("帐务数据库 " + name + " 不是本系统的数据库文件，文件未作任何改动。", file);
            case FileKind::Unreadable:
                return ioError(file, "无法读取帐务数据库");
            case FileKind::Empty:
            case FileKind::Sqlite:
                break;
        }
    }
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    std::unique_ptr<LedgerDb> db(new LedgerDb(file, raw));
    if (rc != SQLITE_OK) return db->sqlError("无法打开帐务数据库");
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_extended_result_codes(raw, 1);
    if (auto st = db->execute("PRAGMA synchronous=FULL", {}); !st) return st.error();
    if (auto st = db->ensureTables(); !st) return st.error();
    return db;
}

LedgerDb::~LedgerDb() {
    if (m_inTransaction) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

Error LedgerDb::sqlError(std::string_view action) const {
    if (!m_db) return ioError(m_path, action, ENOMEM);
    const int system = sqlite3_system_errno(m_db);
    switch (sqlite3_extended_errcode(m_db) & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return busy("帐务数据库 " + m_path.string() + " 正被另一个程序使用，请稍后再试", m_path);
        case SQLITE_FULL: return ioError(m_path, action, ENOSPC);
        case SQLITE_READONLY: return ioError(m_path, action, EROFS);
        case SQLITE_PERM:
        case SQLITE_AUTH: return ioError(m_path, action, EACCES);
        case SQLITE_NOMEM: return ioError(m_path, action, ENOMEM);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return badFormat(m_path, "不是完好的数据库文件");
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR: return ioError(m_path, action, system != 0 ? system : EIO);
        default:
            return internalError("帐务数据库 " + m_path.string() + " " + std::string(action) + "（数据库代码 " +
                                 std::to_string(sqlite3_extended_errcode(m_db)) + "）");
    }
}

Status LedgerDb::ensureTables() {
    auto existing = query("SELECT 0, name FROM sqlite_master WHERE type = 'table'", {});
    if (!existing) return existing.error();
    std::set<std::string> names;
    for (const auto& r : *existing) {
        std::string n = textOf(r.values[0]);
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
        names.insert(n);
    }
    // Table and column names come from the fixed schema above, never from outside input.
    bool changed = false;
    std::string sql = "BEGIN IMMEDIATE;";
    for (const auto& t : ledgerTables()) {
        if (names.contains(t.name)) {
            auto cols = query(std::string("SELECT 0, name FROM pragma_table_info('") + t.name + "')", {});
            if (!cols) return cols.error();
            std::set<std::string> have;
            for (const auto& r : *cols) {
                std::string n = textOf(r.values[0]);
                std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
                have.insert(n);
            }
            for (const auto& c : t.columns)
                if (!have.contains(c.name)) {
                    sql += std::string("ALTER TABLE ") + t.name + " ADD COLUMN " + c.name + " " + declaredType(c) + ";";
                    changed = true;
                }
            continue;
        }
        sql += std::string("CREATE TABLE ") + t.name + " (";
        for (size_t i = 0; i < t.columns.size(); ++i)
            sql += (i ? ", " : "") + std::string(t.columns[i].name) + " " + declaredType(t.columns[i]);
        sql += ");";
        changed = true;
    }
    if (!changed) return success();
    sql += "COMMIT;";
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        sqlite3_free(msg);
        const Error e = sqlError("无法建立帐务数据表");
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return e;
    }
    return success();
}

Status LedgerDb::execute(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return sqlError("无法读写帐务数据库");
    bindAll(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlError("无法读写帐务数据库");
    return success();
}

Result<std::vector<LedgerDb::Row>> LedgerDb::query(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return sqlError("无法读写帐务数据库");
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
    if (rc != SQLITE_DONE) return sqlError("无法读写帐务数据库");
    return rows;
}

std::int64_t LedgerDb::lastInsertRowid() const { return sqlite3_last_insert_rowid(m_db); }

Status LedgerDb::begin() {
    if (m_inTransaction) return internalError("帐务数据库 " + m_path.string() + " 已在事务中");
    if (auto st = execute("BEGIN IMMEDIATE", {}); !st) return st;
    m_inTransaction = true;
    return success();
}

Status LedgerDb::commit() {
    if (!m_inTransaction) return internalError("帐务数据库 " + m_path.string() + " 没有进行中的事务");
    if (auto st = execute("COMMIT", {}); !st) {
        (void)rollback();
        return st;
    }
    m_inTransaction = false;
    return success();
}

Status LedgerDb::rollback() {
    if (!m_inTransaction) return internalError("帐务数据库 " + m_path.string() + " 没有进行中的事务");
    m_inTransaction = false;
    Status st = success();
    if (sqlite3_get_autocommit(m_db) == 0) st = execute("ROLLBACK", {});
    for (RowSet* rs : m_rowSets) (void)rs->requery();
    return st;
}

Status LedgerDb::afterWrite() {
    ++m_writes;
    if (m_afterWrite) return m_afterWrite(m_writes);
    return success();
}

}  // namespace hf::ledger
