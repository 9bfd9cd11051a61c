#pragma once

#include <cstdint>
#include <optional>

#include "store/market.h"

namespace hf::ledger {

// The market a request names, or nothing: the use case settles it (from the name tables for a
// trade, from the one market the stock is held in for an action).
using MarketChoice = std::optional<Market>;

// The number a ledger row stores for the market: 1 Shanghai, 2 Shenzhen, 3 Beijing, 0 not settled.
inline double storedMarketNumber(MarketChoice m) { return m ? static_cast<double>(marketNumber(*m)) : 0.0; }

// The market of a stored number. 0 is none; any other small whole number is kept as it is, so
// a row of an old file with an unknown market still finds the holding stored beside it.
inline MarketChoice marketOfStored(double n) {
    const int v = static_cast<int>(n);
    if (v <= 0 || v > 255) return std::nullopt;
    return static_cast<Market>(static_cast<std::uint8_t>(v));
}

}  // namespace hf::ledger
