/*
 * Supplies the row-level steps of a posting and the number rules they share. Money goes into rows
 * through fixed2 and prices through roundedTo with priceDecimals chosen by trade type, so stored
 * figures match the shown text. updateHolding, addHolding and setBalance write holding and account
 * rows. writeTrade adds a trade row and then a detail row keyed by the new trade's rowid, so the
 * trade must exist before its detail.
 */
#include "ledger/posting.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/ledger_schema.h"

namespace hf::ledger {
namespace {

namespace h = schema::holdings;
namespace a = schema::account;
namespace t = schema::trades;
namespace d = schema::details;

}  // namespace

// Rounds by printing and reading the text back, so the stored figure equals the two-decimal text
// shown for it.
double fixed2(double v) { return leadingNumber(FormatFixed(v)); }

double roundedTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Example: 4.2856 with 3 decimals scales to 4285.6, rounds to 4286 and gives 4.286.
    return std::round(v * scale) / scale;
}

int priceDecimals(const std::string& tradeType) { return tradeType == schema::tradeType::kDividend ? 4 : 3; }

std::string priceText(double v, int maxDecimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, roundedTo(v, maxDecimals));
    std::string text = buf;
    const auto point = text.find('.');
    while (point != std::string::npos && text.size() > point + 3 && text.back() == '0') text.pop_back();
    // A small negative value such as -0.0004 prints as -0.000 and trims to -0.00; it is shown as
    // zero instead.
    if (text == "-0.00") return "0.00";
    return text;
}

bool isDecimal(const std::string& text) { return isNumber(text) && text.find_first_of("eE") == std::string::npos; }

bool isCalendarDate(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Eight digits always fit in an int; 20020208 splits into year 2002, month 2, day 8, and ok()
    // refuses days the month lacks, such as 20230229.
    const int n = std::stoi(text);
    const std::chrono::year_month_day ymd{std::chrono::year{n / 10000},
                                          std::chrono::month{static_cast<unsigned>(n / 100 % 100)},
                                          std::chrono::day{static_cast<unsigned>(n % 100)}};
    return ymd.ok() && n / 10000 >= 1900;
}

std::optional<Refusal> entryDateRefusal(const std::string& date, const std::string& today) {
    if (!isCalendarDate(date)) return Refusal::BadDate;
    // Text comparison orders eight-digit yyyymmdd strings as dates.
    if (date > today) return Refusal::FutureDate;
    return std::nullopt;
}

Status updateHolding(LedgerDb& db, std::int64_t rowid, double shares, double invested) {
    // Cost comes from the unrounded invested amount: 1000 over 300 shares stores 3.33; with no
    // shares, 0 avoids dividing by zero.
    const double cost = shares > 0 ? fixed2(invested / shares) : 0.0;
    return updateRow(db, holdingsTable(), rowid,
                     {{h::kShares, shares}, {h::kInvested, fixed2(invested)}, {h::kCostPrice, cost}});
}

Status addHolding(LedgerDb& db, const StockRef& stock, double shares, double invested, const std::string& date,
                  double stopLoss) {
    return insertRow(db, holdingsTable(),
                     {{h::kCode, stock.code6},
                      {h::kName, stock.name4},
                      {h::kShares, shares},
                      {h::kInvested, fixed2(invested)},
                      {h::kDate, date},
                      {h::kStopLoss, roundedTo(stopLoss, 3)},
                      {h::kCostPrice, shares > 0 ? fixed2(invested / shares) : 0.0},
                      {h::kMarket, storedMarketNumber(stock.market)}});
}

Status setBalance(LedgerDb& db, const std::optional<Account>& account, double balance,
                  const std::optional<std::string>& date) {
    std::vector<ColumnValue> values{{a::kBalance, fixed2(balance)}};
    if (date) values.emplace_back(a::kDate, *date);
    // Without an account row the balance goes into a new row, with the date only when one was
    // given.
    if (!account) return insertRow(db, accountTable(), values);
    return updateRow(db, accountTable(), account->rowid, values);
}

StockRef stockOf(const Trade& row) { return StockRef{row.code, row.name, row.market}; }

Trade tradeRowFor(const StockRef& stock, std::string date, std::string type) {
    Trade row;
    row.date = std::move(date);
    row.type = std::move(type);
    row.code = stock.code6;
    row.name = stock.name4;
    row.market = stock.market;
    return row;
}

Trade asPosted(Trade stored) {
    stored.type = std::string(trimBlanks(stored.type));
    return stored;
}

Effect effectOf(const TradeDetail& detail) {
    return Effect{detail.sharesDelta, detail.investedDelta, detail.cashDelta,
                  detail.realized,    detail.per10,         detail.reverses};
}

Result<std::int64_t> writeTrade(LedgerDb& db, const Trade& row, const Effect& e) {
    auto id = addRow(db, tradesTable(),
                     {{t::kDate, row.date},
                      {t::kType, row.type},
                      {t::kCode, row.code},
                      {t::kName, row.name},
                      {t::kQuantity, fixed2(row.quantity)},
                      {t::kPrice, roundedTo(row.price, priceDecimals(row.type))},
                      {t::kFees, fixed2(row.fees)},
                      {t::kTotal, fixed2(row.total)},
                      {t::kMarket, storedMarketNumber(row.market)}});
    // A failed trade row stops here, before any detail row refers to it.
    if (!id) return id;
    auto detail = addRow(db, detailsTable(),
                         {{d::kTradeId, static_cast<double>(*id)},
                          {d::kSharesDelta, e.sharesDelta},
                          {d::kInvestedDelta, fixed2(e.investedDelta)},
                          {d::kCashDelta, fixed2(e.cashDelta)},
                          {d::kRealized, fixed2(e.realized)},
                          {d::kPer10, e.per10},
                          {d::kReverses, static_cast<double>(e.reverses)}});
    // A failed detail row gives that error even though the trade row was added; both sit in the
    // caller's transaction.
    if (!detail) return detail.error();
    return id;
}

Result<std::int64_t> tradeNumber(LedgerDb& db, std::int64_t rowid) {
    // Counting rows with rowid at most this one gives the 1-based position even when rowids have
    // gaps.
    return countRows(db, tradesTable(), "rowid", Compare::AtMost, static_cast<double>(rowid));
}

}  // namespace hf::ledger
