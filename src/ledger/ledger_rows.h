#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ledger/ledger_db.h"
#include "ledger/market_choice.h"

// The ledger's stored rows as typed values. Every statement here is built from the column
// tables of ledger_schema.h: the columns a row is read with are its table's columns in stored
// order, and a write names only columns found in that table, every value a bound parameter.

namespace hf::ledger {

// One row of the holdings table (gpclb).
struct Holding {
    std::int64_t rowid = 0;
    std::string code;  // as stored: six characters, blank-padded
    std::string name;
    double shares = 0;
    double costPrice = 0;
    double invested = 0;
    double close = 0;
    double marketValue = 0;
    double stopLoss = 0;
    double profitRate = 0;
    double warningPrice = 0;
    double zeroCostShares = 0;
    double costShares = 0;
    std::string date;  // the day the warning price was last raised
    MarketChoice market;
};

// One row of the trades table (jygpb).
struct Trade {
    std::int64_t rowid = 0;
    std::string date;
    std::string type;  // 买入, 卖出, 送转, 现金分红, 配股, 冲正 (blank-padded as stored)
    std::string code;
    std::string name;
    double quantity = 0;
    double price = 0;
    double fees = 0;
    double total = 0;
    MarketChoice market;
};

// One row of the cash movements table (zjglb).
struct CashMovement {
    std::int64_t rowid = 0;
    std::string date;
    std::string type;  // 存 or 取
    double amount = 0;
    double balance = 0;
};

// One row of the fund history (hfzjfx): the day's stock value, total and cash.
struct FundDay {
    std::int64_t rowid = 0;
    std::string date;
    double stockValue = 0;
    double total = 0;
    double cash = 0;
};

// Every row of a table in stored (rowid) order; a table the file lacks reads as no rows.
Result<std::vector<Holding>> readHoldings(LedgerDb& db);
Result<std::vector<Trade>> readTrades(LedgerDb& db);
Result<std::vector<CashMovement>> readCashMovements(LedgerDb& db);
Result<std::vector<FundDay>> readFundDays(LedgerDb& db);
// The newest `count` fund days, newest first.
Result<std::vector<FundDay>> readNewestFundDays(LedgerDb& db, int count);
// Every row of any table with all its columns, for printing a table as stored.
Result<std::vector<LedgerDb::Row>> readTableRows(LedgerDb& db, const TableInfo& table);

// A typed row's values in its table's column order, as readTableRows gives them: what a grid
// or the export shows of the row.
std::vector<Value> storedValues(const Holding& row);
std::vector<Value> storedValues(const Trade& row);
std::vector<Value> storedValues(const CashMovement& row);

// A stored column and the value to give it.
using ColumnValue = std::pair<const char*, Value>;

// Sets the named columns of one row; a name outside the table's column table is refused
// before any SQL is built. Texts go to text columns, numbers to number columns.
Status updateRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid, const std::vector<ColumnValue>& values);
// Adds a row: the named columns as given, every other column 0 or the empty text.
Status insertRow(LedgerDb& db, const TableInfo& table, const std::vector<ColumnValue>& values);
Status deleteRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid);

// The column tables of the typed rows.
const TableInfo& holdingsTable();
const TableInfo& tradesTable();
const TableInfo& movementsTable();
const TableInfo& historyTable();
const TableInfo& accountTable();

}  // namespace hf::ledger
