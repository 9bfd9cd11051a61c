/*
 * Maps the ledger tables to typed rows and back, building every statement from the column tables
 * of the schema. Reads go through selectAll, which lists rowid and then the columns in
 * column-table order, so each row's values line up with the column table and Cells can look a
 * value up by name; readAs then turns each stored row into a struct through a per-table maker.
 * Single-row lookups go through firstWhere, which appends an OFFSET parameter after the caller's
 * own. Writes resolve each column name through the column table before any SQL is built, bind
 * every value after coercing it to its column's kind, and call afterWrite only once the statement
 * has succeeded.
 */
#include "ledger/ledger_rows.h"

#include <initializer_list>
#include <string_view>

namespace hf::ledger {
namespace {

namespace h = schema::holdings;
namespace t = schema::trades;
namespace m = schema::movements;
namespace f = schema::history;
namespace a = schema::account;
namespace d = schema::details;
namespace sz = schema::settings;

// Called only with the schema's own table names (see the accessors below), so findTable is
// expected to find each one.
const TableInfo& tableNamed(const char* name) { return *findTable(name); }

// The index of a column in a column table; -1 when the table has none of that name.
int indexOf(const TableInfo& table, std::string_view column) {
    // Comparing a string_view with the stored const char* compares the text, not the pointers, so
    // a caller's own copy of a name still matches.
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (column == table.columns[i].name) return static_cast<int>(i);
    return -1;
}

// One stored row read by column name through its table's column table.
class Cells {
public:
    Cells(const TableInfo& table, const LedgerDb::Row& row) : m_table(table), m_row(row) {}
    // The index found in the column table is also the index into the row's values, because
    // selectAll selects the columns in that same order and rowid comes back apart from them.
    const Value& value(const char* column) const {
        // A function-local static, so the reference returned for an unknown column stays valid
        // after the call.
        static const Value none;
        const int i = indexOf(m_table, column);
        return i < 0 ? none : m_row.values[static_cast<size_t>(i)];
    }
    std::string text(const char* column) const { return textOf(value(column)); }
    double number(const char* column) const { return numberOf(value(column)); }
    // The market is stored as a number and turned back into a MarketChoice by marketOfStored, the
    // reverse of storedMarketNumber used when writing.
    MarketChoice market(const char* column) const { return marketOfStored(number(column)); }

private:
    const TableInfo& m_table;
    const LedgerDb::Row& m_row;
};

// SELECT of the rowid and every column of the table, in the column table's order.
std::string selectAll(const TableInfo& table) {
    // For the account table this builds "SELECT rowid, jy_ye, jy_date FROM jyzjb".
    std::string sql = "SELECT rowid";
    for (const auto& c : table.columns) sql += std::string(", ") + c.name;
    return sql + " FROM " + table.name;
}

// Cells holds references, so each is built and used within one push_back while its row is still
// alive.
template <typename T, typename Make>
Result<std::vector<T>> readAs(const TableInfo& table, Make make, Result<std::vector<LedgerDb::Row>> rows) {
    // A failed query's error is passed through unchanged, so callers see the database's own error.
    if (!rows) return rows.error();
    std::vector<T> out;
    out.reserve(rows->size());
    for (const auto& row : *rows) out.push_back(make(row.rowid, Cells(table, row)));
    return out;
}

// Brace order must follow Holding's member order; most members are doubles, so a swapped pair
// would still compile and silently exchange the values.
Holding holdingOf(std::int64_t rowid, const Cells& c) {
    return {rowid,
            c.text(h::kCode),
            c.text(h::kName),
            c.number(h::kShares),
            c.number(h::kCostPrice),
            c.number(h::kInvested),
            c.number(h::kClose),
            c.number(h::kMarketValue),
            c.number(h::kStopLoss),
            c.number(h::kProfitRate),
            c.number(h::kWarningPrice),
            c.number(h::kZeroCostShares),
            c.number(h::kCostShares),
            c.text(h::kDate),
            c.market(h::kMarket)};
}

// Follows Trade's member order, as holdingOf follows Holding's.
Trade tradeOf(std::int64_t rowid, const Cells& c) {
    return {rowid,
            c.text(t::kDate),
            c.text(t::kType),
            c.text(t::kCode),
            c.text(t::kName),
            c.number(t::kQuantity),
            c.number(t::kPrice),
            c.number(t::kFees),
            c.number(t::kTotal),
            c.market(t::kMarket)};
}

CashMovement movementOf(std::int64_t rowid, const Cells& c) {
    return {rowid, c.text(m::kDate), c.text(m::kType), c.number(m::kAmount), c.number(m::kBalance)};
}

FundDay fundDayOf(std::int64_t rowid, const Cells& c) {
    return {rowid, c.text(f::kDate), c.number(f::kStockValue), c.number(f::kTotal), c.number(f::kCash)};
}

Account accountOf(std::int64_t rowid, const Cells& c) { return {rowid, c.number(a::kBalance), c.text(a::kDate)}; }

std::int64_t wholeNumber(double v) { return static_cast<std::int64_t>(v); }

TradeDetail detailOf(std::int64_t rowid, const Cells& c) {
    return {rowid,
            wholeNumber(c.number(d::kTradeId)),
            c.number(d::kSharesDelta),
            c.number(d::kInvestedDelta),
            c.number(d::kCashDelta),
            c.number(d::kRealized),
            c.number(d::kPer10),
            wholeNumber(c.number(d::kReverses))};
}

Setting settingOf(std::int64_t rowid, const Cells& c) { return {rowid, c.text(sz::kKey), c.text(sz::kValue)}; }

// The first row of the table meeting `where` (built from the column table's names, every value a
// bound parameter) in stored order, after passing over `skip` rows that meet it.
template <typename T, typename Make>
Result<std::optional<T>> firstWhere(LedgerDb& db, const TableInfo& table, Make make, const std::string& where,
                                    std::vector<Value> params, std::int64_t skip = 0) {
    // A table missing from the file gives no row rather than an error.
    if (!db.hasTable(table.name)) return std::optional<T>{};
    // The skip goes last, so its placeholder number is the parameter count: findHolding's three
    // values make it "OFFSET ?4", and an empty where makes it "OFFSET ?1".
    params.emplace_back(static_cast<double>(skip));
    const std::string sql =
        selectAll(table) + where + " ORDER BY rowid LIMIT 1 OFFSET ?" + std::to_string(params.size());
    auto rows = readAs<T>(table, make, db.query(sql, params));
    if (!rows) return rows.error();
    if (rows->empty()) return std::optional<T>{};
    return std::optional<T>(std::move(rows->front()));
}

// A value as its column stores it: text for a text column, a number otherwise.
Value coerced(const ColumnInfo& column, const Value& value) {
    // An empty value stays empty whatever the column's kind.
    if (isEmpty(value)) return value;
    // Only text columns get text; Number, Byte and Integer columns all get numberOf.
    if (column.kind == ColumnKind::Text) return textOf(value);
    return numberOf(value);
}

// The named values placed at their columns of the table; a column not named stays empty.
std::vector<Value> inColumnOrder(const TableInfo& table, std::initializer_list<std::pair<const char*, Value>> named) {
    // Every slot starts as an empty Value, so columns the caller does not name read as empty.
    std::vector<Value> out(table.columns.size());
    for (const auto& [column, value] : named)
        if (const int i = indexOf(table, column); i >= 0) out[static_cast<size_t>(i)] = value;
    return out;
}

Error unknownColumn(const TableInfo& table, const char* column) {
    return internalError(std::string("账务表 ") + table.name + " 没有字段 " + column);
}

// The stored name of a column of the table, "rowid" included; nothing for any other name.
const char* storedColumn(const TableInfo& table, const char* column) {
    // The pointer returned is the column table's own name, so the caller's text never becomes part
    // of the SQL.
    if (std::string_view(column) == "rowid") return "rowid";
    const int i = indexOf(table, column);
    return i < 0 ? nullptr : table.columns[static_cast<size_t>(i)].name;
}

const char* operatorOf(Compare compare) {
    switch (compare) {
        case Compare::Above:
            return " > ";
        case Compare::AtMost:
            return " <= ";
        case Compare::Equal:
            // Equal shares the final return with any value outside the enum, so both give " = ".
            break;
    }
    return " = ";
}

}  // namespace

const TableInfo& holdingsTable() { return tableNamed(h::kTable); }
const TableInfo& tradesTable() { return tableNamed(t::kTable); }
const TableInfo& movementsTable() { return tableNamed(m::kTable); }
const TableInfo& historyTable() { return tableNamed(f::kTable); }
const TableInfo& accountTable() { return tableNamed(a::kTable); }
const TableInfo& detailsTable() { return tableNamed(d::kTable); }
const TableInfo& settingsTable() { return tableNamed(sz::kTable); }

// A missing table reads as no rows; an existing one reads in rowid order.
Result<std::vector<LedgerDb::Row>> readTableRows(LedgerDb& db, const TableInfo& table) {
    if (!db.hasTable(table.name)) return std::vector<LedgerDb::Row>{};
    return db.query(selectAll(table) + " ORDER BY rowid", {});
}

// The market goes in as storedMarketNumber, matching what marketOfStored reads back.
std::vector<Value> storedValues(const Holding& r) {
    return inColumnOrder(holdingsTable(), {{h::kCode, r.code},
                                           {h::kName, r.name},
                                           {h::kShares, r.shares},
                                           {h::kCostPrice, r.costPrice},
                                           {h::kInvested, r.invested},
                                           {h::kClose, r.close},
                                           {h::kMarketValue, r.marketValue},
                                           {h::kStopLoss, r.stopLoss},
                                           {h::kProfitRate, r.profitRate},
                                           {h::kWarningPrice, r.warningPrice},
                                           {h::kZeroCostShares, r.zeroCostShares},
                                           {h::kCostShares, r.costShares},
                                           {h::kDate, r.date},
                                           {h::kMarket, storedMarketNumber(r.market)}});
}

std::vector<Value> storedValues(const Trade& r) {
    return inColumnOrder(tradesTable(), {{t::kDate, r.date},
                                         {t::kType, r.type},
                                         {t::kCode, r.code},
                                         {t::kName, r.name},
                                         {t::kQuantity, r.quantity},
                                         {t::kPrice, r.price},
                                         {t::kFees, r.fees},
                                         {t::kTotal, r.total},
                                         {t::kMarket, storedMarketNumber(r.market)}});
}

std::vector<Value> storedValues(const CashMovement& r) {
    return inColumnOrder(movementsTable(),
                         {{m::kDate, r.date}, {m::kType, r.type}, {m::kAmount, r.amount}, {m::kBalance, r.balance}});
}

Result<std::vector<Holding>> readHoldings(LedgerDb& db) {
    return readAs<Holding>(holdingsTable(), holdingOf, readTableRows(db, holdingsTable()));
}
Result<std::vector<Trade>> readTrades(LedgerDb& db) {
    return readAs<Trade>(tradesTable(), tradeOf, readTableRows(db, tradesTable()));
}
Result<std::vector<CashMovement>> readCashMovements(LedgerDb& db) {
    return readAs<CashMovement>(movementsTable(), movementOf, readTableRows(db, movementsTable()));
}
Result<std::vector<FundDay>> readFundDays(LedgerDb& db) {
    return readAs<FundDay>(historyTable(), fundDayOf, readTableRows(db, historyTable()));
}

Result<std::vector<TradeDetail>> readTradeDetails(LedgerDb& db) {
    return readAs<TradeDetail>(detailsTable(), detailOf, readTableRows(db, detailsTable()));
}
Result<std::vector<Setting>> readSettings(LedgerDb& db) {
    return readAs<Setting>(settingsTable(), settingOf, readTableRows(db, settingsTable()));
}

Result<std::optional<Account>> findAccount(LedgerDb& db) {
    return firstWhere<Account>(db, accountTable(), accountOf, "", {});
}

Result<std::optional<Holding>> findHolding(LedgerDb& db, const std::string& code6, MarketChoice market,
                                           double minShares) {
    // Binds ?1 to the code, ?2 to the market number and ?3 to the minimum shares; firstWhere adds
    // ?4 for the offset.
    return firstWhere<Holding>(
        db, holdingsTable(), holdingOf,
        std::string(" WHERE ") + h::kCode + " = ?1 AND " + h::kMarket + " = ?2 AND " + h::kShares + " >= ?3",
        {code6, storedMarketNumber(market), minShares});
}

Result<std::optional<Trade>> tradeAtPosition(LedgerDb& db, std::int64_t position) {
    // Positions are 1-based: position 3 skips two rows (OFFSET 2), and anything below 1 gives
    // nothing without a query.
    if (position < 1) return std::optional<Trade>{};
    return firstWhere<Trade>(db, tradesTable(), tradeOf, "", {}, position - 1);
}

Result<std::optional<Trade>> tradeWithRowid(LedgerDb& db, std::int64_t rowid) {
    return firstWhere<Trade>(db, tradesTable(), tradeOf, " WHERE rowid = ?1", {static_cast<double>(rowid)});
}

Result<std::optional<TradeDetail>> detailOfTrade(LedgerDb& db, std::int64_t tradeRowid) {
    return firstWhere<TradeDetail>(db, detailsTable(), detailOf, std::string(" WHERE ") + d::kTradeId + " = ?1",
                                   {static_cast<double>(tradeRowid)});
}

Result<std::int64_t> countRows(LedgerDb& db, const TableInfo& table, const char* column, Compare compare,
                               const Value& value) {
    // The column is resolved before the table check, so an unknown column is an error even when
    // the table is missing.
    const char* name = storedColumn(table, column);
    if (!name) return unknownColumn(table, column);
    if (!db.hasTable(table.name)) return std::int64_t{0};
    // The leading 0 fills the slot read as the rowid, leaving COUNT(*) as the first of the values;
    // COUNT always yields exactly one row.
    auto rows = db.query(
        std::string("SELECT 0, COUNT(*) FROM ") + table.name + " WHERE " + name + operatorOf(compare) + "?1", {value});
    if (!rows) return rows.error();
    return wholeNumber(numberOf(rows->front().values.front()));  // the one value selected: the count
}

Result<std::vector<FundDay>> readNewestFundDays(LedgerDb& db, int count) {
    const auto& table = historyTable();
    if (!db.hasTable(table.name)) return std::vector<FundDay>{};
    // The newest come first because rowid is sorted descending; count is bound as a parameter.
    return readAs<FundDay>(table, fundDayOf,
                           db.query(selectAll(table) + " ORDER BY rowid DESC LIMIT ?1", {static_cast<double>(count)}));
}

// Two columns build "UPDATE t SET a = ?1, b = ?2 WHERE rowid = ?3".
Status updateRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid, const std::vector<ColumnValue>& values) {
    std::string sql = std::string("UPDATE ") + table.name + " SET ";
    std::vector<Value> params;
    for (const auto& [column, value] : values) {
        const int i = indexOf(table, column);
        // Any unknown name stops the whole update before a statement runs, even when the names
        // before it were valid.
        if (i < 0) return unknownColumn(table, column);
        params.push_back(coerced(table.columns[static_cast<size_t>(i)], value));
        sql += (params.size() > 1 ? ", " : "") + std::string(table.columns[static_cast<size_t>(i)].name) + " = ?" +
               std::to_string(params.size());
    }
    // An empty list neither writes nor calls afterWrite.
    if (params.empty()) return success();
    // The rowid placeholder is numbered one past the values before the rowid itself is appended,
    // so it lands in that last slot.
    sql += " WHERE rowid = ?" + std::to_string(params.size() + 1);
    params.emplace_back(static_cast<double>(rowid));
    if (auto st = db.execute(sql, params); !st) return st;
    return db.afterWrite();
}

Status insertRow(LedgerDb& db, const TableInfo& table, const std::vector<ColumnValue>& values) {
    // Delegates to addRow and keeps only success or the error.
    auto rowid = addRow(db, table, values);
    return rowid ? success() : Status(rowid.error());
}

Result<std::int64_t> addRow(LedgerDb& db, const TableInfo& table, const std::vector<ColumnValue>& values) {
    std::vector<Value> params;
    // Defaults follow the column kind: empty text for text columns, 0.0 for every other kind.
    for (const auto& c : table.columns)
        params.push_back(c.kind == ColumnKind::Text ? Value(std::string()) : Value(0.0));
    // Naming a column twice keeps the later value.
    for (const auto& [column, value] : values) {
        const int i = indexOf(table, column);
        if (i < 0) return unknownColumn(table, column);
        params[static_cast<size_t>(i)] = coerced(table.columns[static_cast<size_t>(i)], value);
    }
    std::string sql = std::string("INSERT INTO ") + table.name + " (";
    std::string marks;
    // Every column is inserted, in column-table order, as ?1 to ?n, so the defaults above fill the
    // ones the caller did not name.
    for (size_t i = 0; i < table.columns.size(); ++i) {
        sql += (i ? ", " : "") + std::string(table.columns[i].name);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    if (auto st = db.execute(sql + ") VALUES (" + marks + ")", params); !st) return st.error();
    // The rowid is read right after the INSERT, before afterWrite runs.
    const std::int64_t rowid = db.lastInsertRowid();
    if (auto st = db.afterWrite(); !st) return st.error();
    return rowid;
}

Status deleteRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid) {
    if (auto st =
            db.execute(std::string("DELETE FROM ") + table.name + " WHERE rowid = ?1", {static_cast<double>(rowid)});
        !st)
        return st;
    return db.afterWrite();
}

Status deleteRowsWhere(LedgerDb& db, const TableInfo& table, const char* column, const Value& value) {
    // The column must be in the column table, as in updateRow, before any SQL is built.
    const int i = indexOf(table, column);
    if (i < 0) return unknownColumn(table, column);
    const ColumnInfo& c = table.columns[static_cast<size_t>(i)];
    // The value is coerced to the column's kind, so a number given for a text column is compared
    // as text.
    if (auto st =
            db.execute(std::string("DELETE FROM ") + table.name + " WHERE " + c.name + " = ?1", {coerced(c, value)});
        !st)
        return st;
    return db.afterWrite();
}

Status deleteAllRows(LedgerDb& db, const TableInfo& table) {
    // Removes the rows but keeps the table; afterWrite runs only if the delete succeeded.
    if (auto st = db.execute(std::string("DELETE FROM ") + table.name, {}); !st) return st;
    return db.afterWrite();
}

}  // namespace hf::ledger
