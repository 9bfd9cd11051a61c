#pragma once

#include <cstdint>
#include <optional>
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

// The cash account (jyzjb): its first row holds the balance and the date of the last movement.
struct Account {
    std::int64_t rowid = 0;
    double balance = 0;
    std::string date;
};

// One row of the trade details (hfjymx): what the trade row `tradeId` did.
struct TradeDetail {
    std::int64_t rowid = 0;
    std::int64_t tradeId = 0;
    double sharesDelta = 0;
    double investedDelta = 0;
    double cashDelta = 0;
    double realized = 0;
    double per10 = 0;           // a corporate action's figure per 10 shares
    std::int64_t reverses = 0;  // rowid of the trade this row reverses; 0 for none
};

// One setting of the account (hfjysz).
struct Setting {
    std::int64_t rowid = 0;
    std::string key;
    std::string value;
};

// Every row of a table in stored (rowid) order; a table the file lacks reads as no rows.
Result<std::vector<Holding>> readHoldings(LedgerDb& db);
Result<std::vector<Trade>> readTrades(LedgerDb& db);
Result<std::vector<CashMovement>> readCashMovements(LedgerDb& db);
Result<std::vector<FundDay>> readFundDays(LedgerDb& db);
Result<std::vector<TradeDetail>> readTradeDetails(LedgerDb& db);
Result<std::vector<Setting>> readSettings(LedgerDb& db);
// The newest `count` fund days, newest first.
Result<std::vector<FundDay>> readNewestFundDays(LedgerDb& db, int count);
// Every row of any table with all its columns, for printing a table as stored.
Result<std::vector<LedgerDb::Row>> readTableRows(LedgerDb& db, const TableInfo& table);

// The account's first row; nothing when the table has none.
Result<std::optional<Account>> findAccount(LedgerDb& db);
// The first holding (in stored order) of the stock, by its stored six-character code, in the
// market, holding at least minShares.
Result<std::optional<Holding>> findHolding(LedgerDb& db, const std::string& code6, MarketChoice market,
                                           double minShares = 0);
// The trade row at a 1-based position in stored order; the trade row of that rowid.
Result<std::optional<Trade>> tradeAtPosition(LedgerDb& db, std::int64_t position);
Result<std::optional<Trade>> tradeWithRowid(LedgerDb& db, std::int64_t rowid);
// The detail row of a trade row; nothing for a trade stored before details were kept.
Result<std::optional<TradeDetail>> detailOfTrade(LedgerDb& db, std::int64_t tradeRowid);

// How many rows of a table have the column ("rowid" or one of the table's columns) above, at
// most or equal to the value; a table the file lacks has none.
enum class Compare { Above, AtMost, Equal };
Result<std::int64_t> countRows(LedgerDb& db, const TableInfo& table, const char* column, Compare compare,
                               const Value& value);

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
// The same, giving the new row's rowid.
Result<std::int64_t> addRow(LedgerDb& db, const TableInfo& table, const std::vector<ColumnValue>& values);
Status deleteRow(LedgerDb& db, const TableInfo& table, std::int64_t rowid);
// Deletes the rows whose column equals the value (a column outside the column table is refused).
Status deleteRowsWhere(LedgerDb& db, const TableInfo& table, const char* column, const Value& value);
// Deletes every row of the table.
Status deleteAllRows(LedgerDb& db, const TableInfo& table);

// The column tables of the typed rows.
const TableInfo& holdingsTable();
const TableInfo& tradesTable();
const TableInfo& movementsTable();
const TableInfo& historyTable();
const TableInfo& accountTable();
const TableInfo& detailsTable();
const TableInfo& settingsTable();

}  // namespace hf::ledger
