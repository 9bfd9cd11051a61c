#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "import/price_limit.h"
#include "store/day_record.h"

namespace hf {

// Why a signal day has no forward return for a hold period.
enum class LeftOut : std::uint8_t {
    None,            // the return is there
    OpensAtUpLimit,  // the entry day opens at its up-limit: nobody could buy
    NoLaterDay,      // the file ends before the entry day or before the exit day
};

// The forward return of a signal day for one hold period: value is a fraction (0.05 = +5 %).
struct HoldReturn {
    double value = std::numeric_limits<double>::quiet_NaN();
    LeftOut leftOut = LeftOut::None;
};

// One stock's days as the backtest reads them: stored (raw, for the price limit) and the same
// days as formulas see them (forward-adjusted, for the returns), oldest first.
struct BacktestStock {
    std::span<const StockDayRecord> stored;
    std::span<const StockDayRecord> adjusted;
    std::int64_t firstRecord = 1;  // record number of stored[0] in its file
    PriceLimitRule limit;          // the stock's daily price limit (market, code, ST)
    int priceDecimals = 2;
};

// The forward returns of a signal on day `signal` (a position in the days). The entry day is
// the next trading day of the stock's file (signal + 1), bought at its open; for a hold of N
// days the exit is the close of the N-th trading day after the entry day (signal + 1 + N), so a
// hold of 1 sells on the first day the T+1 rule allows. Return = exit close ÷ entry open − 1 on
// the adjusted days. Left out: no entry day or no exit day in the file (NoLaterDay), an entry
// day opening at its up-limit or, where no limit is known (a listing's first days), trading at
// one price above its reference price all day (OpensAtUpLimit, for every hold period).
void forwardReturns(const BacktestStock& stock, std::size_t signal, std::span<const int> holds,
                    std::span<HoldReturn> out);

}  // namespace hf
