#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ledger/ledger_db.h"
#include "ledger/refusal.h"
#include "ledger/trade_entry.h"

namespace hf::ledger {

// Posts the exact opposite of trade row `tradeNo` (1-based, stored order) as a trade row of
// type "冲正" dated `date`: the holding's shares and invested amount, the cash and the
// realized profit go back by what that trade moved. A trade is reversed at most once, and a
// reversal is never reversed. Trades stored before trade details were kept are reversed from
// their own row (a buy takes its shares and total back, a sell returns its shares at the
// holding's cost price).
// A reversal dated before stored entries is filed among them in date order (ledger/refile.h).
Result<PostedTrade> reverseTrade(LedgerDb& db, std::int64_t tradeNo, const std::string& date);

// Takes back what the trade row with that rowid did, inside the caller's transaction; gives
// the reversal's row and what it does (the row is not written).
Result<std::pair<Trade, Effect>> applyReversal(LedgerDb& db, std::int64_t rowid, const std::string& date);

}  // namespace hf::ledger
