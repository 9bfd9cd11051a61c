#include "ledger/reversal.h"

#include <cmath>

#include "base/numbers.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refile.h"

namespace hf::ledger {

std::string tradeRowColumns() {
    namespace t = schema::trades;
    return std::string(t::kDate) + ", " + t::kType + ", " + t::kCode + ", " + t::kName + ", " + t::kQuantity + ", " +
           t::kPrice + ", " + t::kFees + ", " + t::kTotal + ", " + t::kMarket;
}

TradeRow tradeRowOf(const std::vector<Value>& v) {
    return TradeRow{textOf(v[0]),
                    trimmedText(textOf(v[1])),
                    StockRef{textOf(v[2]), textOf(v[3]), marketOfStored(numberOf(v[8]))},
                    numberOf(v[4]),
                    numberOf(v[5]),
                    numberOf(v[6]),
                    numberOf(v[7])};
}

namespace {

namespace t = schema::trades;
namespace d = schema::details;

struct StoredTrade {
    std::int64_t rowid = 0;
    TradeRow row;
};

// The trade row at a 1-based position in stored order, or (byRowid) with that rowid.
Result<std::optional<StoredTrade>> tradeAt(LedgerDb& db, std::int64_t n, bool byRowid = false) {
    if (n < 1) return std::optional<StoredTrade>{};
    auto rows = db.query("SELECT rowid, " + tradeRowColumns() + " FROM " + t::kTable +
                             (byRowid ? " WHERE rowid = ?1" : " ORDER BY rowid LIMIT 1 OFFSET ?1"),
                         {static_cast<double>(byRowid ? n : n - 1)});
    if (!rows) return rows.error();
    if (rows->empty()) return std::optional<StoredTrade>{};
    StoredTrade s;
    s.rowid = rows->front().rowid;
    s.row = tradeRowOf(rows->front().values);
    return std::optional<StoredTrade>(s);
}

Result<std::optional<Effect>> detailOf(LedgerDb& db, std::int64_t rowid) {
    auto rows = db.query(std::string("SELECT rowid, ") + d::kSharesDelta + ", " + d::kInvestedDelta + ", " +
                             d::kCashDelta + ", " + d::kRealized + ", " + d::kPer10 + ", " + d::kReverses + " FROM " +
                             d::kTable + " WHERE " + d::kTradeId + " = ?1",
                         {static_cast<double>(rowid)});
    if (!rows) return rows.error();
    if (rows->empty()) return std::optional<Effect>{};
    const auto& v = rows->front().values;
    return std::optional<Effect>(Effect{numberOf(v[0]), numberOf(v[1]), numberOf(v[2]), numberOf(v[3]), numberOf(v[4]),
                                        static_cast<std::int64_t>(numberOf(v[5]))});
}

Result<bool> isReversed(LedgerDb& db, std::int64_t rowid) {
    auto rows = db.query(std::string("SELECT 0, COUNT(*) FROM ") + d::kTable + " WHERE " + d::kReverses + " = ?1",
                         {static_cast<double>(rowid)});
    if (!rows) return rows.error();
    return numberOf(rows->front().values[0]) > 0;
}

// What a trade stored without its detail row did, read from the row itself.
Effect effectOfOldRow(const TradeRow& row, const std::optional<HoldingRow>& holding) {
    if (row.type == schema::tradeType::kBuy) return Effect{std::floor(row.quantity), row.total, -row.total, 0, 0, 0};
    const double cost = holding ? holding->cost : 0.0;
    return Effect{-row.quantity, -fixed2(row.quantity * cost), row.total, 0, 0, 0};
}

// Takes back on the holding and the cash what the stored trade did; gives the reversal's row
// and what it does.
Result<std::pair<TradeRow, Effect>> reverseStored(LedgerDb& db, const StoredTrade& s, const std::string& date) {
    auto detail = detailOf(db, s.rowid);
    if (!detail) return detail.error();
    auto holding = findHolding(db, s.row.stock.code6, s.row.stock.market);
    if (!holding) return holding.error();
    const Effect e = *detail ? **detail : effectOfOldRow(s.row, *holding);

    // The holding goes back by the shares and the invested amount the trade moved.
    const double shares = (*holding ? (*holding)->shares : 0.0) - e.sharesDelta;
    if (shares < 0) return refusalError(Refusal::ReverseNotEnoughShares);
    const double invested = shares > 0 ? fixed2((*holding ? (*holding)->invested : 0.0) - e.investedDelta) : 0.0;
    Status st = *holding
                    ? updateHolding(db, (*holding)->rowid, shares, invested)
                    : addHolding(db, s.row.stock, shares, invested, s.row.date, shares > 0 ? invested / shares : 0);
    if (!st) return st.error();

    auto account = findAccount(db);
    if (!account) return account.error();
    const double balance = (*account ? (*account)->balance : 0.0) - e.cashDelta;
    if (balance < 0) return refusalError(Refusal::ReverseNotEnoughCash);
    if (e.cashDelta != 0)
        if (auto bs = setBalance(db, *account, balance); !bs) return bs.error();

    TradeRow row = s.row;
    row.date = date;
    row.type = schema::tradeType::kReversal;
    return std::pair{row, Effect{-e.sharesDelta, -e.investedDelta, -e.cashDelta, -e.realized, e.per10, s.rowid}};
}

}  // namespace

Result<std::pair<TradeRow, Effect>> applyReversal(LedgerDb& db, std::int64_t rowid, const std::string& date) {
    auto stored = tradeAt(db, rowid, true);
    if (!stored) return stored.error();
    if (!*stored) return refusalError(Refusal::TradeNotFound);
    return reverseStored(db, **stored, date);
}

Result<PostedTrade> reverseTrade(LedgerDb& db, std::int64_t tradeNo, const std::string& dateText) {
    const std::string date = trimmedText(dateText);
    if (const auto refused = entryDateRefusal(date, TodayText())) return refusalError(*refused);
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    auto stored = tradeAt(db, tradeNo);
    if (!stored) return stored.error();
    if (!*stored) return refusalError(Refusal::TradeNotFound);
    const StoredTrade& s = **stored;
    if (s.row.type == schema::tradeType::kReversal) return refusalError(Refusal::ReversalOfReversal);
    auto reversed = isReversed(db, s.rowid);
    if (!reversed) return reversed.error();
    if (*reversed) return refusalError(Refusal::AlreadyReversed);
    auto later = hasEntriesAfter(db, date);
    if (!later) return later.error();
    Result<Refiled> posted = Refiled{};
    if (*later) {
        LedgerEntry entry;
        entry.date = date;
        entry.row = s.row;
        entry.row.date = date;
        entry.row.type = schema::tradeType::kReversal;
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
    const TradeRow& row = posted->row;
    return PostedTrade{*number,   row.stock.name4, row.quantity,           row.fees,
                       row.total, posted->balance, posted->effect.realized};
}

}  // namespace hf::ledger
