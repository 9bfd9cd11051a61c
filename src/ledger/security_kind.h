#pragma once

#include <string_view>

#include "ledger/market_choice.h"

namespace hf::ledger {

// What a code is traded as, which decides the fees it pays (docs/ledger-fees.md):
// stocks pay commission, stamp duty on sales and the transfer fee; exchange-traded funds
// (ETFs, LOFs, closed-end funds) and bonds pay the commission with its minimum only.
enum class SecurityKind { Stock, Fund, Bond };

// The kind of a six-digit code in its market (without one, the market its number range names):
//   Shanghai: 5xxxxx funds; 0xxxxx, 1xxxxx, 2xxxxx bonds (government, corporate, convertible,
//             repo); everything else stocks.
//   Shenzhen: 15xxxx, 16xxxx, 18xxxx funds; 10xxxx to 13xxxx bonds; everything else stocks.
//   Beijing: stocks only.
//   Without a market, 10xxxx to 13xxxx are bonds as well.
SecurityKind securityKind(MarketChoice market, std::string_view code);

}  // namespace hf::ledger
