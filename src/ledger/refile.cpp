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
namespace d = schema::details;
namespace tt = schema::tradeType;

struct Queued {
    LedgerEntry entry;
    std::int64_t oldRowid = 0;  // 0 for the added entry
};

int rank(LedgerEntry::Kind k) { return k == LedgerEntry::Kind::Deposit ? 0 : k == LedgerEntry::Kind::Trade ? 1 : 2; }

Result<std::vector<Queued>> storedEntries(LedgerDb& db) {
    std::vector<Queued> out;
    auto moves = db.query(std::string("SELECT rowid, ") + m::kDate + ", " + m::kType + ", " + m::kAmount + " FROM " +
                              m::kTable + " ORDER BY rowid",
                          {});
    if (!moves) return moves.error();
    for (const auto& r : *moves) {
        LedgerEntry e;
        e.kind = textOf(r.values[1]) == "取" ? LedgerEntry::Kind::Withdrawal : LedgerEntry::Kind::Deposit;
        e.date = textOf(r.values[0]);
        e.amount = numberOf(r.values[2]);
        out.push_back({e, r.rowid});
    }
    std::map<std::int64_t, std::pair<double, std::int64_t>> details;
    if (db.hasTable(d::kTable)) {
        auto rows = db.query(
            std::string("SELECT rowid, ") + d::kTradeId + ", " + d::kPer10 + ", " + d::kReverses + " FROM " + d::kTable,
            {});
        if (!rows) return rows.error();
        for (const auto& r : *rows)
            details[static_cast<std::int64_t>(numberOf(r.values[0]))] = {
                numberOf(r.values[1]), static_cast<std::int64_t>(numberOf(r.values[2]))};
    }
    auto trades = db.query("SELECT rowid, " + tradeRowColumns() + " FROM " + t::kTable + " ORDER BY rowid", {});
    if (!trades) return trades.error();
    for (const auto& r : *trades) {
        const auto& v = r.values;
        LedgerEntry e;
        e.date = textOf(v[0]);
        e.row = tradeRowOf(v);
        if (const auto it = details.find(r.rowid); it != details.end()) {
            e.per10 = it->second.first;
            e.reverses = it->second.second;
        }
        out.push_back({e, r.rowid});
    }
    return out;
}

// The holdings' columns that the analysis run and the user set, kept across the refiling. The
// stop-loss price and the date start as the first buy's price and date; they are kept only for a
// holding the analysis has valued (the user may have set the stop-loss since), else they come
// from the first buy in date order.
struct HoldingExtras {
    std::vector<Value> values;
};
const std::vector<const char*>& extraColumns() {
    static const std::vector<const char*> columns = {
        h::kClose,          h::kMarketValue, h::kProfitRate, h::kWarningPrice,
        h::kZeroCostShares, h::kCostShares,  h::kStopLoss,   h::kDate};
    return columns;
}
constexpr size_t kAlwaysKept = 6;  // the columns before the stop-loss price

using StockKey = std::pair<std::string, MarketChoice>;

Result<std::map<StockKey, HoldingExtras>> holdingExtras(LedgerDb& db) {
    std::string sql = std::string("SELECT rowid, ") + h::kCode + ", " + h::kMarket;
    for (const char* c : extraColumns()) sql += std::string(", ") + c;
    auto rows = db.query(sql + " FROM " + h::kTable + " ORDER BY rowid", {});
    if (!rows) return rows.error();
    std::map<StockKey, HoldingExtras> out;
    for (const auto& r : *rows) {
        const StockKey key{textOf(r.values[0]), marketOfStored(numberOf(r.values[1]))};
        if (!out.contains(key)) out[key].values.assign(r.values.begin() + 2, r.values.end());
    }
    return out;
}

Status restoreExtras(LedgerDb& db, const std::map<StockKey, HoldingExtras>& extras) {
    for (const auto& [key, e] : extras) {
        std::string sql = std::string("UPDATE ") + h::kTable + " SET ";
        std::vector<Value> params;
        const bool valued = numberOf(e.values[0]) > 0;
        for (size_t i = 0; i < (valued ? extraColumns().size() : kAlwaysKept); ++i) {
            sql += (i ? ", " : "") + std::string(extraColumns()[i]) + " = ?" + std::to_string(i + 1);
            params.push_back(e.values[i]);
        }
        params.emplace_back(key.first);
        params.emplace_back(storedMarketNumber(key.second));
        sql += std::string(" WHERE ") + h::kCode + " = ?" + std::to_string(params.size() - 1) + " AND " + h::kMarket +
               " = ?" + std::to_string(params.size());
        if (auto st = db.execute(sql, params); !st) return st;
    }
    return success();
}

// Shares each holding should have by its trade rows, and whether the holdings and the cash
// balance are what the stored entries explain: a ledger carrying holdings or cash from
// before its records cannot be posted again from them.
Result<bool> explainedByEntries(LedgerDb& db, const std::vector<Queued>& entries) {
    auto cash = reconcileCash(db);
    if (!cash) return cash.error();
    if (!cash->balanced()) return false;
    std::map<StockKey, double> shares;
    auto details =
        db.hasTable(d::kTable)
            ? db.query(std::string("SELECT rowid, ") + d::kTradeId + ", " + d::kSharesDelta + " FROM " + d::kTable, {})
            : Result<std::vector<LedgerDb::Row>>(std::vector<LedgerDb::Row>{});
    if (!details) return details.error();
    std::map<std::int64_t, double> delta;
    for (const auto& r : *details) delta[static_cast<std::int64_t>(numberOf(r.values[0]))] = numberOf(r.values[1]);
    for (const auto& q : entries) {
        if (q.entry.kind != LedgerEntry::Kind::Trade) continue;
        const TradeRow& row = q.entry.row;
        double& s = shares[{row.stock.code6, row.stock.market}];
        if (const auto it = delta.find(q.oldRowid); it != delta.end())
            s += it->second;
        else if (row.type == tt::kBuy)
            s = std::floor(s + row.quantity);
        else if (row.type == tt::kSell)
            s -= row.quantity;
    }
    auto held = db.query(
        std::string("SELECT rowid, ") + h::kCode + ", " + h::kMarket + ", " + h::kShares + " FROM " + h::kTable, {});
    if (!held) return held.error();
    std::map<StockKey, double> stored;
    for (const auto& r : *held)
        stored[{textOf(r.values[0]), marketOfStored(numberOf(r.values[1]))}] += numberOf(r.values[2]);
    for (const auto& [key, s] : stored)
        if (std::fabs(s - shares[key]) > 1e-6) return false;
    for (const auto& [key, s] : shares)
        if (std::fabs(s - stored[key]) > 1e-6) return false;
    return true;
}

Status clearEntries(LedgerDb& db) {
    for (const char* table : {t::kTable, d::kTable, m::kTable, h::kTable, schema::account::kTable})
        if (auto st = db.execute(std::string("DELETE FROM ") + table, {}); !st) return st;
    return db.afterWrite();
}

struct Posted {
    std::int64_t rowid = 0;
    TradeRow row;
    Effect effect;
};

ActionKind actionKindOf(const std::string& type) {
    return type == tt::kBonus ? ActionKind::Bonus : type == tt::kDividend ? ActionKind::Dividend : ActionKind::Rights;
}

Result<Posted> postEntry(LedgerDb& db, const LedgerEntry& e, const std::map<std::int64_t, std::int64_t>& moved) {
    if (e.kind != LedgerEntry::Kind::Trade) {
        auto out = applyMovement(db, e.date, e.kind == LedgerEntry::Kind::Deposit, e.amount);
        if (!out) return out.error();
        return Posted{out->rowid, {}, {}};
    }
    const std::string& type = e.row.type;
    TradeRow row = e.row;
    Effect effect;
    if (type == tt::kBuy || type == tt::kSell) {
        auto out = applyTrade(db, type == tt::kBuy ? Side::Buy : Side::Sell, row);
        if (!out) return out.error();
        effect = *out;
    } else if (type == tt::kReversal) {
        const auto it = moved.find(e.reverses);
        if (it == moved.end()) return refusalError(Refusal::TradeNotFound);
        auto out = applyReversal(db, it->second, e.date);
        if (!out) return out.error();
        std::tie(row, effect) = *out;
    } else {
        auto out = applyAction(db, actionKindOf(type), row.stock, e.per10, row.price);
        if (!out) return out.error();
        std::tie(row, effect) = *out;
        row.date = e.date;
    }
    auto id = writeTrade(db, row, effect);
    if (!id) return id.error();
    return Posted{*id, row, effect};
}

}  // namespace

Result<bool> hasEntriesAfter(LedgerDb& db, const std::string& date) {
    for (const auto& [table, column] : {std::pair{t::kTable, t::kDate}, std::pair{m::kTable, m::kDate}}) {
        auto rows = db.query(std::string("SELECT 0, COUNT(*) FROM ") + table + " WHERE " + column + " > ?1", {date});
        if (!rows) return rows.error();
        if (numberOf(rows->front().values[0]) > 0) return true;
    }
    return false;
}

Result<Refiled> refileWith(LedgerDb& db, const LedgerEntry& added) {
    auto stored = storedEntries(db);
    if (!stored) return stored.error();
    auto explained = explainedByEntries(db, *stored);
    if (!explained) return explained.error();
    if (!*explained) return refusalError(Refusal::CannotRefile);
    auto extras = holdingExtras(db);
    if (!extras) return extras.error();

    std::vector<Queued> queue = std::move(*stored);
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
            return refusalError(Refusal::RefileFails, {q.entry.date, posted.error().message()});
        }
        if (q.entry.kind == LedgerEntry::Kind::Trade && q.oldRowid != 0) moved[q.oldRowid] = posted->rowid;
        if (q.oldRowid == 0) result = Refiled{posted->rowid, posted->row, posted->effect, 0};
    }
    if (auto st = restoreExtras(db, *extras); !st) return st.error();
    auto account = findAccount(db);
    if (!account) return account.error();
    result.balance = *account ? (*account)->balance : 0.0;
    return result;
}

}  // namespace hf::ledger
