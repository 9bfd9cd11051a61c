#pragma once

#include <string>
#include <utility>

#include "ledger/ledger_db.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"
#include "ledger/trade_entry.h"

namespace hf::ledger {

enum class ActionKind {
    Bonus,     // 送转: shares per 10 held, invested amount unchanged, cost per share down
    Dividend,  // 现金分红: cash per 10 shares, cash up, invested amount down
    Rights,    // 配股: shares per 10 held at a price, paid like a buy
};

// The actions in the order the entry offers them.
inline constexpr ActionKind kActionKinds[] = {ActionKind::Bonus, ActionKind::Dividend, ActionKind::Rights};

// The type text of the action's trade row: 送转, 现金分红 or 配股.
const char* actionTypeText(ActionKind kind);

struct ActionRequest {
    ActionKind kind = ActionKind::Bonus;
    std::string date;  // yyyymmdd
    std::string code;
    MarketChoice market;  // nothing: the market of the stock's holding (refused when held in both)
    std::string per10;    // shares or yuan per 10 shares held, at most four decimals
    std::string price;    // rights only
};

// Posts the action on the holding of the stock as a trade row of its own type, with the
// holding and the cash in the same transaction. Shares that come to a fraction are dropped;
// a dividend is rounded half up to the fen.
// An action dated before stored entries is filed among them in date order (ledger/refile.h).
Result<PostedTrade> enterCorporateAction(LedgerDb& db, const ActionRequest& request);

// Posts an action on the holding of the stock (in its market, or without one the one market it is
// held in) inside the caller's transaction: per10 shares or yuan per 10 shares, the price of a
// rights issue. Gives the trade row (without its date) and what it did.
Result<std::pair<Trade, Effect>> applyAction(LedgerDb& db, ActionKind kind, const StockRef& stock, double per10,
                                             double price);

}  // namespace hf::ledger
