#include "formula/backtest_returns.h"

#include <algorithm>

#include "store/absent_values.h"

namespace hf {
namespace {

// The price the entry day's limit is measured from: its reference price (the exchange's on an
// ex-rights day), else the close of the day before.
double limitBase(std::span<const StockDayRecord> stored, std::size_t entry) {
    if (const auto ref = presentValue(stored[entry], &StockDayRecord::RefPrice)) return *ref;
    return stored[entry - 1].Close / 1000.0;
}

bool cannotBuy(const BacktestStock& stock, std::size_t entry) {
    const StockDayRecord& day = stock.stored[entry];
    if (day.Open <= 0 || stock.adjusted[entry].Open <= 0) return true;
    // A listing's first days trade without a limit.
    if (stock.firstRecord + static_cast<std::int64_t>(entry) <= kUnlimitedFirstDays) return false;
    const auto limit = dailyPriceLimit(stock.limit, day.Date);
    return limit && opensAtUpLimit(limitBase(stock.stored, entry), day.Open, *limit, stock.priceDecimals);
}

}  // namespace

void forwardReturns(const BacktestStock& stock, std::size_t signal, std::span<const int> holds,
                    std::span<HoldReturn> out) {
    const std::size_t entry = signal + 1;
    const std::size_t days = stock.adjusted.size();
    LeftOut all = LeftOut::None;
    if (entry >= days)
        all = LeftOut::NoLaterDay;
    else if (cannotBuy(stock, entry))
        all = LeftOut::OpensAtUpLimit;
    for (std::size_t k = 0; k < holds.size(); ++k) {
        out[k] = HoldReturn{};
        const std::size_t exit = entry + static_cast<std::size_t>(holds[k]);
        if (all != LeftOut::None)
            out[k].leftOut = all;
        else if (exit >= days)
            out[k].leftOut = LeftOut::NoLaterDay;
        else
            out[k].value = static_cast<double>(stock.adjusted[exit].Close) / stock.adjusted[entry].Open - 1.0;
    }
}

}  // namespace hf
