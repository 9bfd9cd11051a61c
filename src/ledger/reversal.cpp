#include "ledger/reversal.h"

#include <cmath>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refile.h"

namespace hf::ledger {

namespace {

namespace tt = schema::tradeType;
namespace d = schema::details;

// The trade row at a 1-based position in stored order, or (byRowid) with that rowid, as it is
// posted again.
Result<std::optional<Trade>> tradeAt(LedgerDb& db, std::int64_t n, bool byRowid = false) {
    auto stored = byRowid ? tradeWithRowid(db, n) : tradeAtPosition(db, n);
    if (!stored || !*stored) return stored;
    return std::optional<Trade>(asPosted(**stored));
}

Result<bool> isReversed(LedgerDb& db, std::int64_t rowid) {
    auto count = countRows(db, detailsTable(), d::kReverses, Compare::Equal, static_cast<double>(rowid));
    if (!count) return count.error();
    return *count > 0;
}

// What a trade stored without its detail row did, read from the row itself.
Effect effectOfOldRow(const Trade& row, const std::optional<Holding>& holding) {
    if (row.type == tt::kBuy) return Effect{std::floor(row.quantity), row.total, -row.total, 0, 0, 0};
    const double cost = holding ? holding->costPrice : 0.0;
    return Effect{-row.quantity, -fixed2(row.quantity * cost), row.total, 0, 0, 0};
}

// Takes back on the holding and the cash what the stored trade did; gives the reversal's row
// and what it does.
Result<std::pair<Trade, Effect>> reverseStored(LedgerDb& db, const Trade& stored, const std::string& date) {
    auto detail = detailOfTrade(db, stored.rowid);
    if (!detail) return detail.error();
    auto holding = findHolding(db, stored.code, stored.market);
    if (!holding) return holding.error();
    const Effect e = *detail ? effectOf(**detail) : effectOfOldRow(stored, *holding);

    // The holding goes back by the shares and the invested amount the trade moved.
    const double shares = (*holding ? (*holding)->shares : 0.0) - e.sharesDelta;
    if (shares < 0) return refusalError(Refusal::ReverseNotEnoughShares);
    const double invested = shares > 0 ? fixed2((*holding ? (*holding)->invested : 0.0) - e.investedDelta) : 0.0;
    Status st =
        *holding ? updateHolding(db, (*holding)->rowid, shares, invested)
                 : addHolding(db, stockOf(stored), shares, invested, stored.date, shares > 0 ? invested / shares : 0);
    if (!st) return st.error();

    auto account = findAccount(db);
    if (!account) return account.error();
    const double balance = (*account ? (*account)->balance : 0.0) - e.cashDelta;
    if (balance < 0) return refusalError(Refusal::ReverseNotEnoughCash);
    if (e.cashDelta != 0)
        if (auto bs = setBalance(db, *account, balance); !bs) return bs.error();

    Trade row = stored;
    row.rowid = 0;
    row.date = date;
    row.type = tt::kReversal;
    return std::pair{row, Effect{-e.sharesDelta, -e.investedDelta, -e.cashDelta, -e.realized, e.per10, stored.rowid}};
}

}  // namespace

Result<std::pair<Trade, Effect>> applyReversal(LedgerDb& db, std::int64_t rowid, const std::string& date) {
    auto stored = tradeAt(db, rowid, true);
    if (!stored) return stored.error();
    if (!*stored) return refusalError(Refusal::TradeNotFound);
    return reverseStored(db, **stored, date);
}

Result<PostedTrade> reverseTrade(LedgerDb& db, std::int64_t tradeNo, const std::string& dateText) {
    const std::string date = std::string(trimBlanks(dateText));
    if (const auto refused = entryDateRefusal(date, TodayText())) return refusalError(*refused);
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    auto stored = tradeAt(db, tradeNo);
    if (!stored) return stored.error();
    if (!*stored) return refusalError(Refusal::TradeNotFound);
    const Trade& s = **stored;
    if (s.type == tt::kReversal) return refusalError(Refusal::ReversalOfReversal);
    auto reversed = isReversed(db, s.rowid);
    if (!reversed) return reversed.error();
    if (*reversed) return refusalError(Refusal::AlreadyReversed);
    auto later = hasEntriesAfter(db, date);
    if (!later) return later.error();
    Result<Refiled> posted = Refiled{};
    if (*later) {
        LedgerEntry entry;
        entry.date = date;
        entry.row = s;
        entry.row.rowid = 0;
        entry.row.date = date;
        entry.row.type = tt::kReversal;
        entry.reverses = s.rowid;
        posted = refileWith(db, entry);
    } else {
        auto applied = reverseStored(db, s, date);
        if (!applied) return applied.error();
        auto id = writeTrade(db, applied->first, applied->second);
        if (!id) return id.error();
        auto account = findAccount(db);
        if (!account) return account.error();
        posted = Refiled{*id, applied->first, applied->second, *account ? (*account)->balance : 0.0};
    }
    if (!posted) return posted.error();
    auto number = tradeNumber(db, posted->rowid);
    if (!number) return number.error();
    if (auto cs = tx.commit(); !cs) return cs.error();
    const Trade& row = posted->row;
    return PostedTrade{*number, row.name, row.quantity, row.fees, row.total, posted->balance, posted->effect.realized};
}

}  // namespace hf::ledger
