/*
 * Rebuilds the whole ledger so that an entry dated before stored ones lands in date order.
 * refileWith reads every stored movement and trade as an entry, checks that they explain the
 * current holdings and cash, and saves each stock's first holding's extra columns. It then sorts
 * the entries with the added one, empties the ledger tables and posts each entry again by the
 * normal steps. Reversals find their target through a map from old to new trade rowids, filled as
 * trades are posted, so a reversal must come after the trade it reverses.
 */
#include "ledger/refile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "ledger/cash_entry.h"
#include "ledger/corporate_action.h"
#include "ledger/ledger_reports.h"
#include "ledger/ledger_schema.h"
#include "ledger/reversal.h"
#include "ledger/trade_entry.h"

namespace hf::ledger {
namespace {

namespace t = schema::trades;
namespace m = schema::movements;
namespace h = schema::holdings;
namespace tt = schema::tradeType;

// oldRowid is the stored row's rowid, used to find its detail row and to map a reversal's target
// to the row posted again.
struct Queued {
    LedgerEntry entry;
    std::int64_t oldRowid = 0;  // 0 for the added entry
};

// Sort rank within one date: deposits 0, trades 1, withdrawals 2, so a day's deposits are posted
// before its trades and its withdrawals after them.
int rank(LedgerEntry::Kind k) { return k == LedgerEntry::Kind::Deposit ? 0 : k == LedgerEntry::Kind::Trade ? 1 : 2; }

Result<std::vector<Queued>> storedEntries(LedgerDb& db) {
    std::vector<Queued> out;
    auto moves = readCashMovements(db);
    if (!moves) return moves.error();
    for (const CashMovement& m : *moves) {
        LedgerEntry e;
        // A movement whose type is the character compared here becomes a withdrawal; every other
        // type is taken as a deposit.
        e.kind = m.type == "取" ? LedgerEntry::Kind::Withdrawal : LedgerEntry::Kind::Deposit;
        e.date = m.date;
        e.amount = m.amount;
        out.push_back({e, m.rowid});
    }
    auto details = readTradeDetails(db);
    if (!details) return details.error();
    std::map<std::int64_t, const TradeDetail*> detailOf;
    // The pointers point into details, which lives until this function returns; a later detail row
    // for the same trade replaces an earlier one.
    for (const TradeDetail& d : *details) detailOf[d.tradeId] = &d;
    auto trades = readTrades(db);
    if (!trades) return trades.error();
    for (const Trade& t : *trades) {
        LedgerEntry e;
        e.date = t.date;
        e.row = asPosted(t);
        // A trade without a detail row keeps per10 and reverses at 0.
        if (const auto it = detailOf.find(t.rowid); it != detailOf.end()) {
            e.per10 = it->second->per10;
            e.reverses = it->second->reverses;
        }
        out.push_back({e, t.rowid});
    }
    return out;
}

// The holdings' columns that the analysis run and the user set, kept across the refiling: the
// first holding of each stock as it was. The stop-loss price and the date start as the first
// buy's price and date; they are kept only for a holding the analysis has valued (the user may
// have set the stop-loss since), else they come from the first buy in date order.
using StockKey = std::pair<std::string, MarketChoice>;

Result<std::map<StockKey, Holding>> holdingExtras(LedgerDb& db) {
    auto holdings = readHoldings(db);
    if (!holdings) return holdings.error();
    std::map<StockKey, Holding> out;
    // try_emplace keeps the first holding read for each code and market; later rows of the same
    // stock are ignored.
    for (const Holding& h : *holdings) out.try_emplace({h.code, h.market}, h);
    return out;
}

std::vector<ColumnValue> extrasOf(const Holding& kept) {
    std::vector<ColumnValue> values{{h::kClose, kept.close},
                                    {h::kMarketValue, kept.marketValue},
                                    {h::kProfitRate, kept.profitRate},
                                    {h::kWarningPrice, kept.warningPrice},
                                    {h::kZeroCostShares, kept.zeroCostShares},
                                    {h::kCostShares, kept.costShares}};
    // A close above 0 marks a holding the analysis has valued; otherwise stop-loss and date stay
    // as posting again wrote them.
    if (kept.close > 0) {
        values.emplace_back(h::kStopLoss, kept.stopLoss);
        values.emplace_back(h::kDate, kept.date);
    }
    return values;
}

// Every holding of a stock posted again takes the kept columns of that stock's first holding.
Status restoreExtras(LedgerDb& db, const std::map<StockKey, Holding>& extras) {
    auto holdings = readHoldings(db);
    if (!holdings) return holdings.error();
    for (const Holding& now : *holdings) {
        const auto it = extras.find({now.code, now.market});
        // Holdings of stocks that had no holding before refiling keep what posting gave them.
        if (it == extras.end()) continue;
        if (auto st = updateRow(db, holdingsTable(), now.rowid, extrasOf(it->second)); !st) return st;
    }
    return success();
}

// Shares each holding should have by its trade rows, and whether the holdings and the cash
// balance are what the stored entries explain: a ledger carrying holdings or cash from
// before its records cannot be posted again from them.
Result<bool> explainedByEntries(LedgerDb& db, const std::vector<Queued>& entries) {
    auto cash = reconcileCash(db);
    if (!cash) return cash.error();
    // An unbalanced cash reconciliation answers false before shares are checked.
    if (!cash->balanced()) return false;
    std::map<StockKey, double> shares;
    auto details = readTradeDetails(db);
    if (!details) return details.error();
    std::map<std::int64_t, double> delta;
    for (const TradeDetail& d : *details) delta[d.tradeId] = d.sharesDelta;
    for (const auto& q : entries) {
        if (q.entry.kind != LedgerEntry::Kind::Trade) continue;
        const Trade& row = q.entry.row;
        double& s = shares[{row.code, row.market}];
        // A trade's detail row gives its share change; without one, a buy adds its quantity (the
        // running total floored) and a sell subtracts it, and other types add nothing.
        if (const auto it = delta.find(q.oldRowid); it != delta.end())
            s += it->second;
        else if (row.type == tt::kBuy)
            s = std::floor(s + row.quantity);
        else if (row.type == tt::kSell)
            s -= row.quantity;
    }
    auto held = readHoldings(db);
    if (!held) return held.error();
    std::map<StockKey, double> stored;
    // Stored holdings of one stock are summed, so several rows of the same stock count together.
    for (const Holding& h : *held) stored[{h.code, h.market}] += h.shares;
    // Both directions are checked, and operator[] makes a stock missing from one map count as 0:
    // 500 shares held against 300 explained, or a held stock with no trades, answers false.
    for (const auto& [key, s] : stored)
        if (std::fabs(s - shares[key]) > 1e-6) return false;
    for (const auto& [key, s] : shares)
        if (std::fabs(s - stored[key]) > 1e-6) return false;
    return true;
}

Status clearEntries(LedgerDb& db) {
    // Every ledger table, the account row included, is emptied so posting again starts from
    // nothing.
    for (const TableInfo* table :
         {&tradesTable(), &detailsTable(), &movementsTable(), &holdingsTable(), &accountTable()})
        if (auto st = deleteAllRows(db, *table); !st) return st;
    return success();
}

struct Posted {
    std::int64_t rowid = 0;
    Trade row;
    Effect effect;
};

ActionKind actionKindOf(const std::string& type) {
    // Any type other than bonus or dividend is taken as rights; postEntry calls this only for
    // types that are not buy, sell or reversal.
    return type == tt::kBonus ? ActionKind::Bonus : type == tt::kDividend ? ActionKind::Dividend : ActionKind::Rights;
}

Result<Posted> postEntry(LedgerDb& db, const LedgerEntry& e, const std::map<std::int64_t, std::int64_t>& moved) {
    if (e.kind != LedgerEntry::Kind::Trade) {
        auto out = applyMovement(db, e.date, e.kind == LedgerEntry::Kind::Deposit, e.amount);
        if (!out) return out.error();
        return Posted{out->rowid, {}, {}};
    }
    const std::string& type = e.row.type;
    Trade row = e.row;
    Effect effect;
    if (type == tt::kBuy || type == tt::kSell) {
        auto out = applyTrade(db, type == tt::kBuy ? Side::Buy : Side::Sell, row);
        if (!out) return out.error();
        effect = *out;
    } else if (type == tt::kReversal) {
        // The reversal's stored target is an old rowid; that trade must already have been posted
        // again in this run, else TradeNotFound.
        const auto it = moved.find(e.reverses);
        if (it == moved.end()) return refusalError(Refusal::TradeNotFound);
        auto out = applyReversal(db, it->second, e.date);
        if (!out) return out.error();
        std::tie(row, effect) = *out;
    } else {
        auto out = applyAction(db, actionKindOf(type), stockOf(row), e.per10, row.price);
        if (!out) return out.error();
        std::tie(row, effect) = *out;
        // The entry's date replaces whatever date the returned row carries, so the refiled row
        // keeps its stored date.
        row.date = e.date;
    }
    auto id = writeTrade(db, row, effect);
    if (!id) return id.error();
    return Posted{*id, row, effect};
}

}  // namespace

Result<bool> hasEntriesAfter(LedgerDb& db, const std::string& date) {
    // Trades are checked before movements; the first table with a row dated after date answers
    // true.
    for (const auto& [table, column] : {std::pair{&tradesTable(), t::kDate}, std::pair{&movementsTable(), m::kDate}}) {
        auto later = countRows(db, *table, column, Compare::Above, date);
        if (!later) return later.error();
        if (*later > 0) return true;
    }
    return false;
}

Result<Refiled> refileWith(LedgerDb& db, const LedgerEntry& added) {
    auto stored = storedEntries(db);
    if (!stored) return stored.error();
    // The check runs on the stored entries before anything is deleted, so a refusal here leaves
    // the ledger untouched.
    auto explained = explainedByEntries(db, *stored);
    if (!explained) return explained.error();
    if (!*explained) return refusalError(Refusal::CannotRefile);
    auto extras = holdingExtras(db);
    if (!extras) return extras.error();

    std::vector<Queued> queue = std::move(*stored);
    // Pushed last, the added entry stays after stored entries of the same date and kind, since the
    // stable sort keeps the order of equal entries.
    queue.push_back({added, 0});
    std::stable_sort(queue.begin(), queue.end(), [](const Queued& a, const Queued& b) {
        if (a.entry.date != b.entry.date) return a.entry.date < b.entry.date;
        return rank(a.entry.kind) < rank(b.entry.kind);
    });
    if (auto st = clearEntries(db); !st) return st.error();

    std::map<std::int64_t, std::int64_t> moved;  // old trade rowid → new
    Refiled result;
    for (const auto& q : queue) {
        auto posted = postEntry(db, q.entry, moved);
        if (!posted) {
            if (!isRefusal(posted)) return posted.error();
            // A refusal is reported as RefileFails with the entry's date and the refusal's own
            // message; any other error passes up unchanged.
            return refusalError(Refusal::RefileFails, {q.entry.date, posted.error().message()});
        }
        // Only trades enter the map, so a later reversal can find its target's new rowid.
        if (q.entry.kind == LedgerEntry::Kind::Trade && q.oldRowid != 0) moved[q.oldRowid] = posted->rowid;
        // oldRowid 0 marks the added entry; its rowid, row and effect become the result, and the
        // balance is filled below.
        if (q.oldRowid == 0) result = Refiled{posted->rowid, posted->row, posted->effect, 0};
    }
    if (auto st = restoreExtras(db, *extras); !st) return st.error();
    auto account = findAccount(db);
    if (!account) return account.error();
    // Without an account row the balance is 0.
    result.balance = *account ? (*account)->balance : 0.0;
    return result;
}

}  // namespace hf::ledger
