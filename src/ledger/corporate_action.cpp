/*
 * Records bonus shares, cash dividends and rights issues against a stock holding.
 * enterCorporateAction checks the request text, opens a transaction and either refiles the action
 * among later-dated entries or posts it at once through postNow. postNow calls applyAction, which
 * finds the holding with heldStock and hands it to bonus, dividend or rights. Each of those
 * updates the holding, and for a dividend or rights issue the cash balance, and returns the trade
 * row and its Effect. The per-10 figure moves between helpers as an integer in ten-thousandths;
 * the transaction commits only after the trade number is read.
 */
#include "ledger/corporate_action.h"

#include <cmath>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/code_lookup.h"
#include "ledger/ledger.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refile.h"

namespace hf::ledger {
namespace {

namespace h = schema::holdings;

// The per-10 figure in ten-thousandths.
Result<std::int64_t> checkedPer10(const std::string& text) {
    // Example: "2.5" scales to 25000, while "1.23456" scales to 12345.6 and is refused for having
    // more than four decimals.
    const std::string t = std::string(trimBlanks(text));
    if (!isDecimal(t)) return refusalError(Refusal::RatioInvalid);
    const double v = leadingNumber(t);
    // Zero and negative figures are refused, as is anything above a million per 10.
    if (!std::isfinite(v) || !(v > 0) || v > 1e6) return refusalError(Refusal::RatioInvalid);
    const double scaled = v * 10000;
    if (std::fabs(scaled - std::round(scaled)) > 1e-6) return refusalError(Refusal::RatioInvalid);
    return static_cast<std::int64_t>(std::llround(scaled));
}

// The holding the action applies to: the stock in the given market, or in the one market
// it is held in.
Result<Holding> heldStock(LedgerDb& db, const std::string& code6, MarketChoice& market) {
    std::optional<Holding> held;
    MarketChoice heldIn;
    for (Market m : kMarkets) {
        if (market && *market != m) continue;
        // An error from the lookup stops the search at once, and a market with no holding is
        // skipped.
        auto found = findHolding(db, code6, m, 1);
        if (!found) return found.error();
        if (!*found) continue;
        // A second match can only happen when no market was given, so the caller must name one.
        if (held) return refusalError(Refusal::CodeInBothMarkets);
        held = **found;
        heldIn = m;
    }
    if (!held) return refusalError(Refusal::NotHeld);
    // The caller's choice is filled in with the market where the stock was found, and applyAction
    // writes it into the row.
    market = heldIn;
    return *held;
}

struct Posting {
    Trade row;
    Effect effect;
};

Result<Posting> bonus(LedgerDb& db, const Holding& h, std::int64_t per10) {
    const auto held = static_cast<std::int64_t>(h.shares);
    // per10 is in ten-thousandths per 10 shares, so dividing by 100000 gives shares, and integer
    // division drops any fraction. Example: 1234 shares at "3" gives 1234 × 30000 / 100000 = 370,
    // not 370.2.
    const double added = static_cast<double>(held * per10 / 100000);
    if (added <= 0) return refusalError(Refusal::NoSharesFromRatio);
    // Only the share count grows; the invested amount stays, so the cost per share falls.
    if (auto st = updateHolding(db, h.rowid, h.shares + added, h.invested); !st) return st.error();
    Posting p;
    p.row.type = schema::tradeType::kBonus;
    p.row.quantity = added;
    p.effect = Effect{added, 0, 0, 0, static_cast<double>(per10) / 10000, 0};
    return p;
}

Result<Posting> dividend(LedgerDb& db, const Holding& h, std::int64_t per10) {
    const auto held = static_cast<std::int64_t>(h.shares);
    // held × per10 / 1000 is the cash in fen, and the +500 rounds half up. Example: 1234 shares at
    // "1.5" gives (18510000 + 500) / 1000 = 18510 fen, or 185.10 yuan. The 128-bit product keeps
    // large holdings from overflowing.
    const double cash = static_cast<double>((static_cast<__int128>(held) * per10 + 500) / 1000) / 100.0;
    if (auto st = updateHolding(db, h.rowid, h.shares, fixed2(h.invested - cash)); !st) return st.error();
    auto account = findAccount(db);
    if (!account) return account.error();
    // The new balance builds on the account's balance, or on 0 when no account is found.
    if (auto st = setBalance(db, *account, (*account ? (*account)->balance : 0.0) + cash); !st) return st.error();
    Posting p;
    p.row.type = schema::tradeType::kDividend;
    p.row.quantity = h.shares;
    // Cash per share in yuan: a per10 of 15000 gives 0.15.
    p.row.price = static_cast<double>(per10) / 100000;
    p.row.total = cash;
    p.effect = Effect{0, -cash, cash, 0, static_cast<double>(per10) / 10000, 0};
    return p;
}

Result<Posting> rights(LedgerDb& db, const Holding& h, std::int64_t per10, const std::string& priceText) {
    // The price goes through the trade-number check with a quantity of one to get it in
    // thousandths of a yuan.
    auto numbers = checkTradeNumbers("1", priceText);
    if (!numbers) return numbers.error();
    const auto held = static_cast<std::int64_t>(h.shares);
    const std::int64_t added = held * per10 / 100000;
    if (added <= 0) return refusalError(Refusal::NoSharesFromRatio);
    // added × priceMilli / 10 is fen, with +5 rounding half up. Example: 370 shares at 8.5 (8500)
    // gives 314500 fen, or 3145.00 yuan.
    const double total = static_cast<double>((static_cast<__int128>(added) * numbers->priceMilli + 5) / 10) / 100.0;
    auto account = findAccount(db);
    if (!account) return account.error();
    // The account and its balance are checked before any write, so a refusal leaves the holding
    // and cash untouched.
    if (!*account) return refusalError(Refusal::NoCashAccount);
    if ((*account)->balance < total) return refusalError(Refusal::RightsNotEnoughCash);
    if (auto st = setBalance(db, *account, (*account)->balance - total); !st) return st.error();
    const auto shares = static_cast<double>(added);
    // The cost is added to the invested amount, as with a buy.
    if (auto st = updateHolding(db, h.rowid, h.shares + shares, fixed2(h.invested + total)); !st) return st.error();
    Posting p;
    p.row.type = schema::tradeType::kRights;
    p.row.quantity = shares;
    p.row.price = static_cast<double>(numbers->priceMilli) / 1000;
    p.row.total = total;
    p.effect = Effect{shares, total, -total, 0, static_cast<double>(per10) / 10000, 0};
    return p;
}

// Declared here because enterCorporateAction calls it before its definition further down.
Result<Refiled> postNow(LedgerDb& db, ActionKind kind, const StockRef& stock, std::int64_t per10, double price,
                        const std::string& date);

}  // namespace

const char* actionTypeText(ActionKind kind) {
    return kind == ActionKind::Bonus      ? schema::tradeType::kBonus
           : kind == ActionKind::Dividend ? schema::tradeType::kDividend
                                          : schema::tradeType::kRights;
}

Result<PostedTrade> enterCorporateAction(LedgerDb& db, const ActionRequest& r) {
    const std::string date = std::string(trimBlanks(r.date));
    if (const auto refused = entryDateRefusal(date, TodayText())) return refusalError(*refused);
    if (trimBlanks(r.code).empty()) return refusalError(Refusal::CodeMissing);
    const auto typed = parseTypedCode(r.code);
    if (!typed) return refusalError(Refusal::CodeNotWhole);
    // A market typed with the code and a chosen market must agree; either one alone is accepted.
    if (typed->market && r.market && typed->market != r.market) return refusalError(Refusal::MarketMismatch);
    auto per10 = checkedPer10(r.per10);
    if (!per10) return per10.error();
    double price = 0;
    // The rights price is checked before the transaction opens, so a bad price is refused before
    // anything is read or written.
    if (r.kind == ActionKind::Rights) {
        auto numbers = checkTradeNumbers("1", r.price);
        if (!numbers) return numbers.error();
        price = static_cast<double>(numbers->priceMilli) / 1000;
    }
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    // A chosen market takes precedence over one typed with the code.
    const StockRef stock{typed->digits, "", r.market ? r.market : typed->market};
    auto later = hasEntriesAfter(db, date);
    if (!later) return later.error();
    Result<Refiled> posted = Refiled{};
    // Entries dated after this one mean the action is filed among them in date order instead of
    // posted at the end.
    if (*later) {
        LedgerEntry entry;
        entry.date = date;
        entry.row = tradeRowFor(stock, date, actionTypeText(r.kind));
        entry.row.price = price;
        entry.per10 = static_cast<double>(*per10) / 10000;
        posted = refileWith(db, entry);
    } else {
        posted = postNow(db, r.kind, stock, *per10, price, date);
    }
    if (!posted) return posted.error();
    // The trade number is read inside the same transaction, before the commit.
    auto number = tradeNumber(db, posted->rowid);
    if (!number) return number.error();
    if (auto st = tx.commit(); !st) return st.error();
    return PostedTrade{*number, posted->row.name, posted->row.quantity, 0, posted->row.total, posted->balance, 0};
}

Result<std::pair<Trade, Effect>> applyAction(LedgerDb& db, ActionKind kind, const StockRef& stock, double per10,
                                             double price) {
    MarketChoice market = stock.market;
    auto holding = heldStock(db, stock.code6, market);
    if (!holding) return holding.error();
    // llround turns the yuan figure back into exact ten-thousandths, so 0.35 gives 3500 even where
    // the double is slightly off.
    const std::int64_t units = std::llround(per10 * 10000);
    auto posting = kind == ActionKind::Bonus      ? bonus(db, *holding, units)
                   : kind == ActionKind::Dividend ? dividend(db, *holding, units)
                                                  : rights(db, *holding, units, priceText(price, 3));
    if (!posting) return posting.error();
    posting->row.code = stock.code6;
    posting->row.name = tradeName(holding->name);
    posting->row.market = market;
    return std::pair{posting->row, posting->effect};
}

namespace {

Result<Refiled> postNow(LedgerDb& db, ActionKind kind, const StockRef& stock, std::int64_t per10, double price,
                        const std::string& date) {
    // per10 goes from ten-thousandths to shares or yuan per 10, and applyAction turns it back.
    auto applied = applyAction(db, kind, stock, static_cast<double>(per10) / 10000, price);
    if (!applied) return applied.error();
    auto [row, effect] = *applied;
    // The date is set here because applyAction gives its row without one.
    row.date = date;
    auto id = writeTrade(db, row, effect);
    if (!id) return id.error();
    auto account = findAccount(db);
    if (!account) return account.error();
    // The balance reported is the one after posting, or 0 when there is no account.
    return Refiled{*id, row, effect, *account ? (*account)->balance : 0.0};
}

}  // namespace

}  // namespace hf::ledger
