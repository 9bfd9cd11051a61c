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

const TableInfo& tableNamed(const char* name) { return *findTable(name); }

// The index of a column in a column table; -1 when the table has none of that name.
int indexOf(const TableInfo& table, std::string_view column) {
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (column == table.columns[i].name) return static_cast<int>(i);
    return -1;
}

// One stored row read by column name through its table's column table.
class Cells {
public:
    Cells(const TableInfo& table, const LedgerDb::Row& row) : m_table(table), m_row(row) {}
    const Value& value(const char* column) const {
        static const Value none;
        const int i = indexOf(m_table, column);
        return i < 0 ? none : m_row.values[static_cast<size_t>(i)];
    }
    std::string text(const char* column) const { return textOf(value(column)); }
    double number(const char* column) const { return numberOf(value(column)); }
    MarketChoice market(const char* column) const { return marketOfStored(number(column)); }

private:
    const TableInfo& m_table;
    const LedgerDb::Row& m_row;
};

// SELECT of the rowid and every column of the table, in the column table's order.
std::string selectAll(const TableInfo& table) {
    std::string sql = "SELECT rowid";
    for (const auto& c : table.columns) sql += std::string(", ") + c.name;
    return sql + " FROM " + table.name;
}

template <typename T, typename Make>
Result<std::vector<T>> readAs(const TableInfo& table, Make make, Result<std::vector<LedgerDb::Row>> rows) {
    if (!rows) return rows.error();
    std::vector<T> out;
    out.reserve(rows->size());
    for (const auto& row : *rows) out.push_back(make(row.rowid, Cells(table, row)));
    return out;
}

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

// A value as its column stores it: text for a text column, a number otherwise.
Value coerced(const ColumnInfo& column, const Value& value) {
    if (isEmpty(value)) return value;
    if (column.kind == ColumnKind::Text) return textOf(value);
    return numberOf(value);
}

// The named values placed at their columns of the table; a column not named stays empty.
std::vector<Value> inColumnOrder(const TableInfo& table, std::initializer_list<std::pair<const char*, Value>> named) {
    std::vector<Value> out(table.columns.size());
    for (const auto& [column, value] : named)
        if (const int i = indexOf(table, column); i >= 0) out[static_cast<size_t>(i)] = value;
    return out;
}

Status unknownColumn(const TableInfo& table, const char* column) {
    return internalError(std::string("账务表 ") + table.name + " 没有字段 " + column);
}

}  // namespace

const TableInfo& holdingsTable() { return tableNamed(h::kTable); }
const TableInfo& tradesTable() { return tableNamed(t::kTable); }
const TableInfo& movementsTable() { return tableNamed(m::kTable); }
const TableInfo& historyTable() { return tableNamed(f::kTable); }
const TableInfo& accountTable() { return tableNamed(a::kTable); }

Result<std::vector<LedgerDb::Row>> readTableRows(LedgerDb& db, const TableInfo& table) {
    if (!db.hasTable(table.name)) return std::vector<LedgerDb::Row>{};
    return db.query(selectAll(table) + " ORDER BY rowid", {});
}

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

Result<std::vector<FundDay>> readNewestFundDays(LedgerDb& db, int count) {
    const auto& table = historyTable();
    if (!db.hasTable(table.name)) return std::vector<FundDay>{};
    return readAs<FundDay>(table, fundDayOf,
                           db.query(selectAll(table) + " ORDER BY rowid DESC LIMIT ?1", {static_cast<double>(count)}));
}

Status updateRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid, const std::vector<ColumnValue>& values) {
    std::string sql = std::string("UPDATE ") + table.name + " SET ";
    std::vector<Value> params;
    for (const auto& [column, value] : values) {
        const int i = indexOf(table, column);
        if (i < 0) return unknownColumn(table, column);
        params.push_back(coerced(table.columns[static_cast<size_t>(i)], value));
        sql += (params.size() > 1 ? ", " : "") + std::string(table.columns[static_cast<size_t>(i)].name) + " = ?" +
               std::to_string(params.size());
    }
    if (params.empty()) return success();
    sql += " WHERE rowid = ?" + std::to_string(params.size() + 1);
    params.emplace_back(static_cast<double>(rowid));
    if (auto st = db.execute(sql, params); !st) return st;
    return db.afterWrite();
}

Status insertRow(LedgerDb& db, const TableInfo& table, const std::vector<ColumnValue>& values) {
    std::vector<Value> params;
    for (const auto& c : table.columns)
        params.push_back(c.kind == ColumnKind::Text ? Value(std::string()) : Value(0.0));
    for (const auto& [column, value] : values) {
        const int i = indexOf(table, column);
        if (i < 0) return unknownColumn(table, column);
        params[static_cast<size_t>(i)] = coerced(table.columns[static_cast<size_t>(i)], value);
    }
    std::string sql = std::string("INSERT INTO ") + table.name + " (";
    std::string marks;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        sql += (i ? ", " : "") + std::string(table.columns[i].name);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    if (auto st = db.execute(sql + ") VALUES (" + marks + ")", params); !st) return st;
    return db.afterWrite();
}

Status deleteRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid) {
    if (auto st =
            db.execute(std::string("DELETE FROM ") + table.name + " WHERE rowid = ?1", {static_cast<double>(rowid)});
        !st)
        return st;
    return db.afterWrite();
}

}  // namespace hf::ledger
