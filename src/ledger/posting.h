#pragma once

// The steps every ledger posting is made of: find the holding, read the balance, write the
// holding, the balance, the trade row and its detail row. Callers run them inside one
// transaction; nothing here commits.

#include <cstdint>
#include <optional>
#include <string>

#include "ledger/ledger_db.h"
#include "ledger/ledger_rows.h"
#include "ledger/market_choice.h"
#include "ledger/refusal.h"

namespace hf::ledger {

// A number as its two-decimal text reads back: the stored value of a rounded column.
double fixed2(double v);
// A price or a per-share amount rounded half away from zero to `decimals` decimals.
double roundedTo(double v, int decimals);
// Decimals kept for a trade row's price: cash per share of a dividend has four, every other
// price three.
int priceDecimals(const std::string& tradeType);
// A price as shown and exported: at least two decimals, at most `maxDecimals`, trailing zeros
// beyond the second dropped (4.7 gives "4.70", 4.285 gives "4.285", 0.2933 gives "0.2933").
std::string priceText(double v, int maxDecimals = 3);
// True for an eight-digit yyyymmdd text that is a calendar date.
bool isCalendarDate(const std::string& text);
// Why a ledger entry's date cannot be stored: not a calendar date, or after today (yyyymmdd);
// nothing when it can.
std::optional<Refusal> entryDateRefusal(const std::string& date, const std::string& today);
// A number as a user types one: optional sign, digits, optional decimals, blanks around
// allowed; no exponent ("1e1" is not a price of 10).
bool isDecimal(const std::string& text);

// The stock a posting is about: code and name fitted to their widths, and its market.
struct StockRef {
    std::string code6;
    std::string name4;
    MarketChoice market;
};

// Sets the shares, invested amount and cost price of a holding (cost = invested / shares,
// 0 without shares).
Status updateHolding(LedgerDb& db, std::int64_t rowid, double shares, double invested);
// Adds a holding row: the first buy of a stock (stop-loss price = the buy price, three
// decimals).
Status addHolding(LedgerDb& db, const StockRef& stock, double shares, double invested, const std::string& date,
                  double stopLoss);
// Sets the balance of the account row, adding the row when there is none; cash movements also
// set its date.
Status setBalance(LedgerDb& db, const std::optional<Account>& account, double balance,
                  const std::optional<std::string>& date = std::nullopt);

// A trade row's stock: its stored code and name, and its market.
StockRef stockOf(const Trade& row);
// A new trade row of the stock (quantity, price, fees and total 0 until set).
Trade tradeRowFor(const StockRef& stock, std::string date, std::string type);
// A stored trade row as it is posted again: its type without the blanks an old file may pad it with.
Trade asPosted(Trade stored);

// What a trade row did (its detail row).
struct Effect {
    double sharesDelta = 0;
    double investedDelta = 0;
    double cashDelta = 0;
    double realized = 0;
    double per10 = 0;
    std::int64_t reverses = 0;  // rowid of the trade this row reverses
};
Effect effectOf(const TradeDetail& detail);
// Writes the trade row and its detail row; gives the trade's rowid.
Result<std::int64_t> writeTrade(LedgerDb& db, const Trade& row, const Effect& effect);

// The 1-based position of a trade row in stored order (the number `ledger show trades` prints).
Result<std::int64_t> tradeNumber(LedgerDb& db, std::int64_t rowid);

}  // namespace hf::ledger
