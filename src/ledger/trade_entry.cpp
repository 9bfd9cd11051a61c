/*
 * Checks buy and sell entries and posts them on the ledger. enterTrade opens a transaction and
 * calls checkTrade, which validates the date, code, numbers, lot size and fees into a
 * CheckedTrade. postInDateOrder then either posts the trade through postBuy or postSell and writes
 * the trade row, or refiles it among later entries. applyTrade reuses the same posting for a
 * stored row, taking its fees and total as stored. Quantities are whole shares and prices are kept
 * in thousandths, so the amount is quantity × priceMilli / 1000; suggestFees runs the same number
 * checks and the fee calculator without touching the ledger.
 */
#include "ledger/trade_entry.h"

#include <cmath>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/code_lookup.h"
#include "ledger/ledger.h"
#include "ledger/ledger_schema.h"
#include "ledger/lot_rule.h"
#include "ledger/posting.h"
#include "ledger/refile.h"
#include "store/security_code.h"

namespace hf::ledger {
namespace {

// Amounts beyond this are not kept exactly to the fen by a double.
constexpr double kAmountLimit = 1e12;

// Scales v so the allowed decimals move into the integer part, then checks that the result lies
// within a small tolerance of a whole number; the tolerance grows with large values. For example,
// 12.345 with 3 decimals scales to 12345 and passes, while 12.3456 scales to 12345.6 and fails.
bool hasAtMostDecimals(double v, int decimals) {
    const double scaled = v * std::pow(10.0, decimals);
    return std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::fabs(scaled) * 1e-9);
}

// A trade that has passed every check, carrying what the posting and the trade row need;
// checkTrade builds it for a new entry and applyTrade builds it from a stored row.
struct CheckedTrade {
    TradeNumbers numbers;
    double amount = 0;  // quantity × price
    double fees = 0;
    double total = 0;
    StockRef stock;
    std::string date;
};

// Empty or "auto" fees come from the account's fee settings for the code's kind and market, with
// the calculator's total divided by 100. Typed fees must be decimal text naming a finite,
// non-negative amount of at most two decimals and no more than kAmountLimit.
Result<double> checkFees(LedgerDb& db, const TradeRequest& r, const StockRef& stock, const TradeNumbers& n) {
    const std::string text = std::string(trimBlanks(r.fees));
    if (text.empty() || text == "auto") {
        auto settings = loadFeeSettings(db);
        if (!settings) return settings.error();
        const SecurityKind kind = securityKind(stock.market, std::string(trimBlanks(stock.code6)));
        // The date reaching here is the trimmed one checkTrade has already checked, and std::stoi
        // reads its digits as one integer.
        return computeFees(*settings, {kind, stock.market}, r.side, n.quantity, n.priceMilli, std::stoi(r.date))
                   .total() /
               100.0;
    }
    if (!isDecimal(text)) return refusalError(Refusal::FeesNotNumber);
    const double f = leadingNumber(text);
    if (!std::isfinite(f) || f < 0 || f > kAmountLimit || !hasAtMostDecimals(f, 2))
        return refusalError(Refusal::FeesInvalid);
    return f;
}

// A market typed with the code must agree with the chosen one. With neither given, the name tables
// decide, and a code listed in more than one market is refused rather than guessed. The stock must
// also have a name in the resulting market.
Result<StockRef> findStock(const std::filesystem::path& appDir, const std::string& code, MarketChoice market) {
    if (trimBlanks(code).empty()) return refusalError(Refusal::CodeMissing);
    const auto typed = parseTypedCode(code);
    if (!typed) return refusalError(Refusal::CodeNotWhole);
    if (typed->market && market && typed->market != market) return refusalError(Refusal::MarketMismatch);
    if (!market) market = typed->market;
    auto found = lookupCode(appDir, typed->digits);
    if (!found) return found.error();
    const auto markets = found->markets();
    if (markets.empty()) return refusalError(Refusal::CodeNotFound);
    if (!market) {
        if (markets.size() > 1) return refusalError(Refusal::CodeInBothMarkets);
        market = markets.front();
    }
    const auto& name = found->nameIn(*market);
    if (!name) return refusalError(Refusal::MarketMismatch);
    return StockRef{typed->digits, tradeName(*name), market};
}

Result<CheckedTrade> checkTrade(LedgerDb& db, const std::filesystem::path& appDir, const TradeRequest& r) {
    CheckedTrade c;
    c.date = std::string(trimBlanks(r.date));
    // The date is checked first, against today's date text, before any lookup or number check
    // runs.
    if (const auto refused = entryDateRefusal(c.date, TodayText())) return refusalError(*refused);
    auto stock = findStock(appDir, r.code, r.market);
    if (!stock) return stock.error();
    c.stock = *stock;
    auto numbers = checkTradeNumbers(r.quantity, r.price);
    if (!numbers) return numbers.error();
    c.numbers = *numbers;
    // Only a buy's lot size is checked here; a sell is checked in postSell against the shares
    // actually held.
    if (r.side == Side::Buy)
        if (const auto refused = buyLotRefusal(c.stock.market, c.numbers.quantity)) return refusalError(*refused);
    // A copy carries the trimmed date, so the fee calculator reads the same date that is stored on
    // the row.
    TradeRequest dated = r;
    dated.date = c.date;
    auto fees = checkFees(db, dated, c.stock, c.numbers);
    if (!fees) return fees.error();
    c.fees = *fees;
    // For example, 300 shares at priceMilli 12345 (12.345) give 3703.5. The total then adds the
    // fees on a buy or subtracts them on a sell, and fixed2 rounds it.
    c.amount = static_cast<double>(c.numbers.quantity) * static_cast<double>(c.numbers.priceMilli) / 1000.0;
    c.total = fixed2(r.side == Side::Buy ? c.amount + c.fees : c.amount - c.fees);
    // A sell whose fees exceed its amount would leave a negative total, which is refused as
    // invalid fees.
    if (c.total < 0) return refusalError(Refusal::FeesInvalid);
    if (c.total > kAmountLimit) return refusalError(Refusal::AmountOutOfRange);
    return c;
}

// The price is rebuilt from thousandths, so the row holds the checked price at three decimals.
Trade rowOf(const CheckedTrade& c, Side side) {
    Trade row = tradeRowFor(c.stock, c.date, side == Side::Buy ? schema::tradeType::kBuy : schema::tradeType::kSell);
    row.quantity = static_cast<double>(c.numbers.quantity);
    row.price = static_cast<double>(c.numbers.priceMilli) / 1000.0;
    row.fees = c.fees;
    row.total = c.total;
    return row;
}

// The buy: cash first (an account row and enough balance), then the holding of the stock in
// its market, adding one when there is none.
Result<Effect> postBuy(LedgerDb& db, const CheckedTrade& c) {
    auto account = findAccount(db);
    if (!account) return account.error();
    if (!*account) return refusalError(Refusal::NoCashAccount);
    // The balance is checked before anything is written, so a refusal here changes nothing.
    if ((*account)->balance < c.total) return refusalError(Refusal::NotEnoughCash);
    if (auto st = setBalance(db, *account, (*account)->balance - c.total); !st) return st.error();
    const double q = static_cast<double>(c.numbers.quantity);
    auto holding = findHolding(db, c.stock.code6, c.stock.market);
    if (!holding) return holding.error();
    // An existing holding gains the shares, and its invested amount grows by the total including
    // fees. A new holding starts with the bought shares, the total as its invested amount, and the
    // trade's date and price.
    Status st = *holding
                    ? updateHolding(db, (*holding)->rowid, std::floor((*holding)->shares + q),
                                    fixed2((*holding)->invested + c.total))
                    : addHolding(db, c.stock, q, c.total, c.date, static_cast<double>(c.numbers.priceMilli) / 1000.0);
    if (!st) return st.error();
    // Shares and invested rise and cash falls by the total; the remaining values are zero on a
    // buy.
    return Effect{q, c.total, -c.total, 0, 0, 0};
}

// The invested amount left on `remaining` of `held` shares: their proportional share of the
// invested amount, rounded half up to the fen; the sold shares take the rest, so the two
// always add up to what was invested.
double remainingInvested(double invested, double held, double remaining) {
    // Nothing stays invested when nothing is held or no shares remain.
    if (!(held > 0) || !(remaining > 0)) return 0;
    // The work is done in fen with 128-bit integers, so invested × remaining cannot overflow;
    // share counts are rounded to whole numbers.
    const auto fen = static_cast<__int128>(std::llround(invested * 100));
    const auto num = fen * static_cast<__int128>(std::llround(remaining));
    const auto den = static_cast<__int128>(std::llround(held));
    // Rounds num / den half away from zero. For example, 1000.00 invested on 3 held with 1
    // remaining gives num 100000 and den 3, so (200000 + 3) / 6 = 33333 fen, or 333.33, and the 2
    // sold shares take 666.67.
    const __int128 rounded = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
    return static_cast<double>(static_cast<std::int64_t>(rounded)) / 100.0;
}

// The sell: the first holding of the stock in its market with enough shares; the cost of the
// shares sold is their proportional share of the invested amount (the stored average cost
// keeps its two-decimal rounding and stays as it was), and what the sale brought beyond that
// cost is realized profit.
Result<Effect> postSell(LedgerDb& db, const CheckedTrade& c) {
    const double q = static_cast<double>(c.numbers.quantity);
    auto holding = findHolding(db, c.stock.code6, c.stock.market, q);
    if (!holding) return holding.error();
    if (!*holding) return refusalError(Refusal::NotEnoughShares);
    const Holding& h = **holding;
    const auto held = static_cast<std::int64_t>(h.shares);
    // Sell lot rules see the held share count as well as the quantity sold.
    if (const auto refused = sellLotRefusal(c.stock.market, c.numbers.quantity, held)) return refusalError(*refused);
    const double shares = h.shares - q;
    const double invested = remainingInvested(h.invested, h.shares, shares);
    // costOut is taken as the drop in invested rather than recomputed, so realized profit matches
    // exactly what left the holding.
    const double costOut = fixed2(h.invested - invested);
    namespace hc = schema::holdings;
    if (auto st = updateRow(db, holdingsTable(), h.rowid, {{hc::kShares, shares}, {hc::kInvested, invested}}); !st)
        return st.error();
    auto account = findAccount(db);
    if (!account) return account.error();
    // With no account row, the proceeds are added to a balance taken as zero.
    const double before = *account ? (*account)->balance : 0.0;
    if (auto st = setBalance(db, *account, before + c.total); !st) return st.error();
    // Realized profit is the received total less costOut; for example, a total of 3700.00 against
    // a costOut of 3000.00 gives 700.00.
    return Effect{-q, -costOut, c.total, fixed2(c.total - costOut), 0, 0};
}

}  // namespace

// Quantity must be a positive whole number, and price must be positive with at most three
// decimals; each of them, and their product, must not exceed kAmountLimit. Because the checks run
// in this order, text that is both fractional and negative reports QuantityNotWhole.
Result<TradeNumbers> checkTradeNumbers(const std::string& quantity, const std::string& price) {
    if (!isDecimal(quantity)) return refusalError(Refusal::QuantityNotNumber);
    if (!isDecimal(price)) return refusalError(Refusal::PriceNotNumber);
    const double q = leadingNumber(quantity);
    const double p = leadingNumber(price);
    if (!std::isfinite(q) || q != std::floor(q)) return refusalError(Refusal::QuantityNotWhole);
    if (!(q > 0)) return refusalError(Refusal::QuantityNotPositive);
    if (!std::isfinite(p) || !(p > 0)) return refusalError(Refusal::PriceNotPositive);
    if (q > kAmountLimit || p > kAmountLimit || q * p > kAmountLimit) return refusalError(Refusal::AmountOutOfRange);
    if (!hasAtMostDecimals(p, 3)) return refusalError(Refusal::PriceDecimals);
    // The price is kept as rounded thousandths, so 12.345 becomes 12345.
    return TradeNumbers{static_cast<std::int64_t>(q), static_cast<std::int64_t>(std::llround(p * 1000))};
}

Result<FeeItems> suggestFees(LedgerDb& db, const FeeRequest& r) {
    auto numbers = checkTradeNumbers(r.quantity, r.price);
    if (!numbers) return numbers.error();
    const std::string d = std::string(trimBlanks(r.date));
    if (!isCalendarDate(d)) return refusalError(Refusal::BadDate);
    auto settings = loadFeeSettings(db);
    if (!settings) return settings.error();
    const auto typed = parseTypedCode(r.code);
    if (!typed) return refusalError(Refusal::CodeNotWhole);
    if (typed->market && r.market && typed->market != r.market) return refusalError(Refusal::MarketMismatch);
    // The chosen market wins, then a market typed with the code, then the one the code's number
    // range names; unlike findStock, this never consults the name tables.
    const MarketChoice market = r.market        ? r.market
                                : typed->market ? typed->market
                                                : marketOfTag(tagOfBareCode(typed->digits));
    const SecurityKind kind = securityKind(market, typed->digits);
    return computeFees(*settings, {kind, market}, r.side, numbers->quantity, numbers->priceMilli, std::stoi(d));
}

Result<Effect> applyTrade(LedgerDb& db, Side side, const Trade& row) {
    CheckedTrade c;
    // The stored fees and total are carried over as they are, never recomputed from the quantity
    // and price.
    c.numbers = TradeNumbers{static_cast<std::int64_t>(row.quantity),
                             static_cast<std::int64_t>(std::llround(row.price * 1000))};
    c.amount = row.quantity * row.price;
    c.fees = row.fees;
    c.total = row.total;
    c.stock = stockOf(row);
    c.date = row.date;
    return side == Side::Buy ? postBuy(db, c) : postSell(db, c);
}

namespace {

// After the stored entries when none is dated later, else filed among them in date order.
Result<Refiled> postInDateOrder(LedgerDb& db, const CheckedTrade& c, Side side) {
    // A trade dated before any stored entry is refiled among them; otherwise it is posted and
    // written directly at the end.
    auto later = hasEntriesAfter(db, c.date);
    if (!later) return later.error();
    const Trade row = rowOf(c, side);
    if (*later) {
        LedgerEntry entry;
        entry.date = c.date;
        entry.row = row;
        return refileWith(db, entry);
    }
    auto effect = side == Side::Buy ? postBuy(db, c) : postSell(db, c);
    if (!effect) return effect.error();
    auto id = writeTrade(db, row, *effect);
    if (!id) return id.error();
    auto account = findAccount(db);
    if (!account) return account.error();
    // The balance reported is the account's balance after posting, or zero without an account row.
    return Refiled{*id, row, *effect, *account ? (*account)->balance : 0.0};
}

}  // namespace

Result<PostedTrade> enterTrade(LedgerDb& db, const std::filesystem::path& appDir, const TradeRequest& r) {
    // Every check and write runs inside this transaction; any return before the commit leaves the
    // ledger as it was.
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    auto checked = checkTrade(db, appDir, r);
    if (!checked) return checked.error();
    const CheckedTrade& c = *checked;
    auto posted = postInDateOrder(db, c, r.side);
    if (!posted) return posted.error();
    // The trade number is read from the row id that the posting returned, still inside the same
    // transaction.
    auto number = tradeNumber(db, posted->rowid);
    if (!number) return number.error();
    if (auto st = tx.commit(); !st) return st.error();
    return PostedTrade{
        *number,         c.stock.name4,          static_cast<double>(c.numbers.quantity), c.fees, c.total,
        posted->balance, posted->effect.realized};
}

}  // namespace hf::ledger
