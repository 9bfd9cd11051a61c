#pragma once

#include <string_view>

namespace hf::ledger {

// What a code is traded as, which decides the fees it pays (docs/ledger-fees.md):
// stocks pay commission, stamp duty on sales and the transfer fee; exchange-traded funds
// (ETFs, LOFs, closed-end funds) and bonds pay the commission with its minimum only.
enum class SecurityKind { Stock, Fund, Bond };

// The kind of a six-digit code in its market (1 Shanghai, 2 Shenzhen; 0 takes the market from
// the code's number range):
//   Shanghai: 5xxxxx funds; 0xxxxx, 1xxxxx, 2xxxxx bonds (government, corporate, convertible,
//             repo); everything else stocks.
//   Shenzhen: 15xxxx, 16xxxx, 18xxxx funds; 10xxxx to 13xxxx bonds; everything else stocks.
//   Without a market, 10xxxx to 13xxxx are bonds as well.
SecurityKind securityKind(int market, std::string_view code);

}  // namespace hf::ledger
