#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/market.h"

namespace hf {

// What the exchanges' daily price limit (涨跌幅限制) of a stock is, as a fraction of the day's
// reference price: 0.10 for the main boards, B shares and funds, 0.05 for a main-board stock
// under risk warning (ST), 0.20 for 科创板 and for 创业板 from 20200824, 0.30 for Beijing stocks
// (43/83/87/92, ST or not) from 20200727. Indices, bonds, days before 19961216 and codes of no
// board here have none.
struct PriceLimitRule {
    Market market = Market::Shanghai;
    std::string_view code;     // six digits
    bool riskWarning = false;  // the stock's name carries "ST"
};
std::optional<double> dailyPriceLimit(const PriceLimitRule& rule, std::int32_t date);

// The name of a stock under risk warning: "ST…", "*ST…", "S*ST…" (GBK or UTF-8 alike).
bool namedRiskWarning(std::string_view name);

// True when no trading within the limit can take previousClose to close (both thousandths of
// a yuan). The allowance beyond the limit is one fen: limit prices are rounded to the fen
// (half a fen at most), and the rest covers the prices' own rounding.
inline constexpr std::int64_t kLimitAllowance = 10;  // thousandths of a yuan
bool beyondPriceLimit(std::int32_t previousClose, std::int32_t close, double limit);

// True when a day opening at open (thousandths of a yuan) opens at its up-limit: at or above
// refPrice (yuan) raised by the limit, less half of the last place the price is quoted in
// (decimals: 2 for stocks, 3 for funds), which covers the limit price's rounding. Nobody can buy
// at such an open.
bool opensAtUpLimit(double refPrice, std::int32_t open, double limit, int decimals);

// The days of a listing that trade without a limit, counted from the first of a stock's file:
// five in Shanghai and Shenzhen, only the first in Beijing.
std::int64_t unlimitedFirstDays(Market market);

}  // namespace hf
