#pragma once

#include <cstdint>
#include <optional>

#include "ledger/market_choice.h"
#include "ledger/refusal.h"

namespace hf::ledger {

// Buys go in whole lots of 100 shares; in Beijing a buy of at least 100 shares may add any
// number of single shares (e.g. 101, 250).
std::optional<Refusal> buyLotRefusal(MarketChoice market, std::int64_t quantity);

// Sells go in whole lots, and odd shares (held % 100) leave in one sell; in Beijing a sell of at
// least 100 shares may take any number, and a rest under 100 leaves whole in one sell.
std::optional<Refusal> sellLotRefusal(MarketChoice market, std::int64_t quantity, std::int64_t held);

}  // namespace hf::ledger
