#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "ledger/fees.h"
#include "ledger/ledger_db.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"

namespace hf::ledger {

// A buy or sell as the user typed it, on the trade screen or the command line.
struct TradeRequest {
    Side side = Side::Buy;
    std::string date;  // yyyymmdd
    std::string code;
    MarketChoice market;  // as chosen; nothing takes it from the name tables
    std::string quantity;
    std::string price;
    std::string fees;  // empty or "auto": the fee calculator
};

// What a posting stored.
struct PostedTrade {
    std::int64_t tradeNo = 0;  // row number of the new trade row
    std::string name;
    double quantity = 0;
    double fees = 0;
    double total = 0;
    double balance = 0;
    double realized = 0;
};

// The checked numbers of a trade: whole shares, a price of at most three decimals.
struct TradeNumbers {
    std::int64_t quantity = 0;
    std::int64_t priceMilli = 0;
};
Result<TradeNumbers> checkTradeNumbers(const std::string& quantity, const std::string& price);

// The fee items the calculator charges for the typed code (its kind: stock, fund or bond, in
// the market given or, without one, the market its number range names), quantity and price on the
// date, by the account's settings.
struct FeeRequest {
    std::string code;
    MarketChoice market;
    Side side = Side::Buy;
    std::string quantity;
    std::string price;
    std::string date;
};
Result<FeeItems> suggestFees(LedgerDb& db, const FeeRequest& request);

// Posts a stored buy or sell row (its fees and total as stored) on the holding and the cash
// inside the caller's transaction, as a new entry would be; gives what it did.
Result<Effect> applyTrade(LedgerDb& db, Side side, const Trade& row);

// Checks the trade, looks the code up in the name tables, and posts it in one transaction:
// the trade row, the holding and the cash account, or nothing. The total is always computed
// from quantity, price and fees (buy: amount + fees, sell: amount − fees). A trade dated before
// stored entries is filed among them in date order (ledger/refile.h).
Result<PostedTrade> enterTrade(LedgerDb& db, const std::filesystem::path& appDir, const TradeRequest& request);

}  // namespace hf::ledger
