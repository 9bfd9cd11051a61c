#include "backtest/backtest_returns.h"

#include <algorithm>
#include <cmath>

#include "store/absent_values.h"

namespace hf {
namespace {

// The price the entry day's limit is measured from: its reference price (the exchange's on an
// ex-rights day), else the close of the day before.
double limitBase(std::span<const StockDayRecord> stored, std::size_t entry) {
    if (const auto ref = presentValue(stored[entry], &StockDayRecord::RefPrice)) return *ref;
    return stored[entry - 1].Close / 1000.0;
}

// A day that traded at one price only, above its reference price: where the table knows no
// limit (a new listing's first days), the sign of a day locked at its up-limit (一字涨停).
bool lockedUp(const StockDayRecord& day, double base, int decimals) {
    const bool onePrice = day.Open == day.High && day.High == day.Low && day.Low == day.Close;
    return onePrice && day.Open / 1000.0 > base + 0.5 * std::pow(10.0, -decimals);
}

bool cannotBuy(const BacktestStock& stock, std::size_t entry) {
    const StockDayRecord& day = stock.stored[entry];
    if (day.Open <= 0 || stock.adjusted[entry].Open <= 0) return true;
    const double base = limitBase(stock.stored, entry);
    // A listing's first days trade without a limit of the table.
    const bool firstDays =
        stock.firstRecord + static_cast<std::int64_t>(entry) <= unlimitedFirstDays(stock.limit.market);
    const auto limit = firstDays ? std::nullopt : dailyPriceLimit(stock.limit, day.Date);
    if (!limit) return lockedUp(day, base, stock.priceDecimals);
    return opensAtUpLimit(base, day.Open, *limit, stock.priceDecimals);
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
