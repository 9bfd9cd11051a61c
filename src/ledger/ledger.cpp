/*
 * Formats trade fields, values holdings at the newest stored close, keeps one fund-history row per
 * day, and turns that history into the fund trend chart's data, scale and point positions.
 * analyzeHoldings deletes holdings with no shares in one transaction. It then calls runAnalysis,
 * which in a second transaction reads holdings and the account, values each holding against its
 * day file through valueHolding and raiseWarningPrice, and writes the day's fund row through
 * recordFundDay before committing. loadFundChart fills chart points downward from 50 with the
 * newest history rows. fundChartAxis picks a round scale over the filled points, and
 * fundChartPoints maps every amount onto the twip surface through fundChartY.
 */
#include "ledger/ledger.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_rows.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::ledger {
namespace {

// The first n characters of UTF-8 text, padded with blanks to n characters.
std::string fitChars(const std::string& s, size_t n) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size() && chars < n;) {
        size_t len = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xF0 and above four bytes, 0xE0 three, 0xC0
        // two; any other byte, a stray continuation byte included, counts as a one-byte character.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // substr stops at the end of the text, so a sequence cut short at the end is copied as far
        // as it goes and still counts as one character.
        out += s.substr(i, len);
        i += len;
        ++chars;
    }
    // chars never exceeds n, so the padding count cannot wrap; e.g. two Chinese characters fitted
    // to 4 keep both characters and gain two blanks.
    out.append(n - chars, ' ');
    return out;
}

}  // namespace

std::string tradeCode(const std::string& code) { return fitChars(std::string(trimBlanks(code)), 6); }
std::string tradeName(const std::string& name) { return fitChars(std::string(trimBlanks(name)), 4); }

std::string tradeTotalText(Side side, double quantity, double price, double fees) {
    // Example: a buy of 100 at 10.5 with fees 5 gives 1055, the same sell gives 1045.
    return plainNumber(side == Side::Buy ? quantity * price + fees : quantity * price - fees);
}

Status deleteEmptyHoldings(LedgerDb& db) {
    // Reading and every delete share one transaction; a failed read or delete returns before
    // tx.commit().
    Transaction tx(db);
    if (!tx.status()) return tx.status();
    auto holdings = readHoldings(db);
    if (!holdings) return holdings.error();
    for (const auto& holding : *holdings)
        if (holding.shares == 0)
            if (auto st = deleteRow(db, holdingsTable(), holding.rowid); !st) return st;
    return tx.commit();
}

namespace {

namespace h = schema::holdings;
namespace fh = schema::history;

// The newest stored day of a holding's stock: nothing for a market without day files, a missing
// day file or one without a record.
Result<std::optional<StockDayRecord>> newestDay(const Store& store, const Holding& holding) {
    // A holding with no market is not valued.
    if (!holding.market) return std::optional<StockDayRecord>{};
    const auto path = store.dayFilePath(*holding.market, holding.code);
    std::error_code ec;
    // The error_code overload makes a filesystem error count as a missing day file instead of
    // throwing.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::optional<StockDayRecord>{};
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    // A day file that cannot be opened also counts as no day, so only an error from latest() stops
    // the analysis.
    if (!file) return std::optional<StockDayRecord>{};
    return file->latest();
}

// The warning price carried up from the stop-loss ratio: set the first time, then raised only
// on a newer day. Stored rounded to the fen.
void raiseWarningPrice(const Holding& holding, const StockDayRecord& day, double price,
                       std::vector<ColumnValue>& changes) {
    // Written as !(x > 0) so a NaN cost is rejected along with zero or negative, which also keeps
    // the division below defined.
    if (!(holding.costPrice > 0)) return;
    // The stop-loss ratio carried to the current price: stop-loss 9 on cost 10 at price 12 gives
    // 10.8.
    const double warning = holding.stopLoss / holding.costPrice * price;
    if (!std::isfinite(warning)) return;
    const std::string date = std::string(trimBlanks(holding.date));
    // A stored date shorter than six characters counts as none yet, so the first valuation always
    // sets both fields.
    const bool first = date.size() < 6;
    // After that, both a day newer than the stored date and a higher warning are needed; a rerun
    // on the same day, or a lower warning, leaves both fields as they are.
    if (!first && !(day.Date > leadingNumber(date) && warning > holding.warningPrice)) return;
    changes.emplace_back(h::kDate, std::to_string(day.Date));
    changes.emplace_back(h::kWarningPrice, fixed2(warning));
}

// Values a holding at the day's close and stores its derived figures in one row write.
Status valueHolding(LedgerDb& db, const Holding& holding, const StockDayRecord& day, AnalysisResult& r) {
    // Close is stored in thousandths: 12340 becomes 12.34.
    const double price = day.Close / 1000.0;
    const double value = holding.shares * price;
    r.investment += holding.invested;
    r.marketValue += value;
    std::vector<ColumnValue> changes = {{h::kClose, price}, {h::kMarketValue, value}};
    // Only with a positive investment; value 1200 on 1000 invested gives 0.2.
    if (holding.invested > 0) changes.emplace_back(h::kProfitRate, value / holding.invested - 1);
    if (price > holding.costPrice) {
        // Shares whose value at today's price covers the investment; the rest count as zero-cost.
        // Invested 1000 at price 12.5 over 200 shares gives 80 cost shares and 120 zero-cost.
        const double costShares = std::floor(holding.invested / price);
        changes.emplace_back(h::kCostShares, costShares);
        changes.emplace_back(h::kZeroCostShares, holding.shares - costShares);
    }
    raiseWarningPrice(holding, day, price, changes);
    return updateRow(db, holdingsTable(), holding.rowid, changes);
}

// One fund history row per day: added after an older newest row, overwritten on the same day,
// never written when the newest row lies after today.
Result<bool> recordFundDay(LedgerDb& db, const AnalysisResult& r, const std::string& today) {
    // Only the newest stored row decides whether to add, overwrite or skip.
    auto days = readNewestFundDays(db, 1);
    if (!days) return days.error();
    const auto& table = historyTable();
    const std::vector<ColumnValue> row{{fh::kDate, today},
                                       {fh::kStockValue, r.marketValue},
                                       {fh::kTotal, r.cash + r.marketValue},
                                       {fh::kCash, r.cash}};
    if (!days->empty()) {
        // Dates compare as the numbers they start with, so yyyymmdd text orders by day.
        const double last = leadingNumber(days->front().date);
        const double now = leadingNumber(today);
        // false tells the caller the day was not recorded.
        if (last > now) return false;
        if (last == now) {
            if (auto st = updateRow(db, table, days->front().rowid, row); !st) return st.error();
            return true;
        }
    }
    // Reached on an empty history or when the newest row is older than today.
    if (auto st = insertRow(db, table, row); !st) return st.error();
    return true;
}

}  // namespace

Result<AnalysisResult> runAnalysis(LedgerDb& db, const std::filesystem::path& appDir, const std::string& today) {
    // All holding updates and the fund row commit together; any failure returns before
    // tx.commit().
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    auto holdings = readHoldings(db);
    if (!holdings) return holdings.error();
    auto account = findAccount(db);
    if (!account) return account.error();

    AnalysisResult r;
    // No account row gives cash 0.
    r.cash = *account ? (*account)->balance : 0.0;
    const Store store(appDir);
    for (const auto& holding : *holdings) {
        auto day = newestDay(store, holding);
        if (!day) return day.error();
        // A holding without a stored day is skipped and adds nothing to investment or market
        // value.
        if (!day->has_value()) continue;
        if (auto st = valueHolding(db, holding, **day, r); !st) return st.error();
    }
    // ratio stays empty when nothing was invested.
    if (r.investment > 0) r.ratio = r.marketValue / r.investment;
    auto written = recordFundDay(db, r, today);
    if (!written) return written.error();
    r.fundRowWritten = *written;
    if (auto st = tx.commit(); !st) return st.error();
    return r;
}

Result<AnalysisResult> analyzeHoldings(LedgerDb& db, const std::filesystem::path& appDir, const std::string& today) {
    // Two separate transactions: the deletions stay committed even if the valuation then fails.
    if (auto st = deleteEmptyHoldings(db); !st) return st.error();
    return runAnalysis(db, appDir, today);
}

Status storeStopLoss(LedgerDb& db, std::int64_t holdingRowid, const std::string& text) {
    // Both checks are needed: the text must be a decimal and its number finite.
    const double price = leadingNumber(text);
    if (!isDecimal(text) || !std::isfinite(price)) return refusalError(Refusal::StopLossNotNumber);
    return updateRow(db, holdingsTable(), holdingRowid, {{h::kStopLoss, price}});
}

std::string daysBefore(const std::string& yyyymmdd, int days) {
    using namespace std::chrono;
    // Only eight-character text is treated as a date; other text comes back unchanged.
    if (yyyymmdd.size() != 8) return yyyymmdd;
    // The number splits as year n / 10000, month n / 100 % 100 and day n % 100.
    const int n = static_cast<int>(leadingNumber(yyyymmdd));
    const year_month_day ymd{year{n / 10000}, month{static_cast<unsigned>(n / 100 % 100)},
                             day{static_cast<unsigned>(n % 100)}};
    // A month or day out of range, e.g. month 13, returns the text as it was.
    if (!ymd.ok()) return yyyymmdd;
    // sys_days arithmetic carries across month and year ends.
    const year_month_day back{sys_days{ymd} - std::chrono::days{days}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(back.year()), static_cast<unsigned>(back.month()),
                  static_cast<unsigned>(back.day()));
    return buf;
}

Result<FundChartData> loadFundChart(LedgerDb& db, const std::string& today) {
    FundChartData d;
    d.startDate = today;
    d.endDate = today;
    // The newest 49 rows, newest at point 50.
    auto days = readNewestFundDays(db, 49);
    if (!days) return days.error();
    // Rows arrive newest first, each taking the next lower point; 49 rows leave first at 2, none
    // leave it at 51.
    int k = 50;
    for (const auto& day : *days) {
        // Only the first row, the newest, sets endDate; startDate ends as the last row's date.
        if (k == 50) d.endDate = day.date;
        d.startDate = day.date;
        d.cash[k] = day.cash;
        d.total[k] = day.total;
        d.stock[k] = day.stockValue;
        d.first = k--;
    }
    return d;
}

namespace {

// The round step (1, 2 or 5 × 10^n) of at least `raw`.
double roundStep(double raw) {
    // Zero, negative, NaN or infinite input falls back to a step of 1.
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    // The power of ten at or below raw: 3700 gives 1000, so the loop tries 1000, 2000 and 5000 and
    // returns 5000.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The 1e-12 tolerance lets a raw value a hair above a round step take that step rather than
    // the next one.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw * (1 - 1e-12)) return m * power;
    return 10 * power;
}

}  // namespace

std::vector<double> FundChartAxis::ticks() const {
    std::vector<double> out;
    // Ticks run from lo up to hi, with a small tolerance so rounding does not drop hi, and at most
    // 21 values.
    for (int i = 0; lo + i * step <= hi + step * 1e-9 && i <= 20; ++i) out.push_back(lo + i * step);
    return out;
}

FundChartAxis fundChartAxis(const FundChartData& d) {
    double lo = 0;
    double hi = 0;
    bool any = false;
    for (const auto* s : {&d.cash, &d.total, &d.stock})
        for (int i = d.first; i <= 50; ++i) {
            const double v = (*s)[i];
            // Values that are not finite or exceed 1e15 are left out so they cannot stretch the
            // scale.
            if (!std::isfinite(v) || std::fabs(v) > 1e15) continue;
            // The first accepted value seeds both lo and hi.
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    FundChartAxis axis;
    // About four steps over the range; a flat history gets a step of a quarter of its amount.
    axis.step = roundStep(hi > lo ? (hi - lo) / 4 : std::max(std::fabs(hi), 4.0) / 4);
    // Example: lo 8000 and hi 23000 give a raw step of 3750, a step of 5000, and a scale from 5000
    // to 25000.
    axis.lo = std::floor(lo / axis.step) * axis.step;
    axis.hi = std::ceil(hi / axis.step) * axis.step;
    // A flat history already on a step, e.g. all 0 with step 1, would give lo equal to hi; hi is
    // raised one step.
    if (axis.hi <= axis.lo) axis.hi = axis.lo + axis.step;
    return axis;
}

std::string amountText(double amount) {
    const double a = std::fabs(amount);
    // Example: 125000 uses 万, prints 12.50 and becomes 12.5万.
    const double unit = a >= 1e8 ? 1e8 : a >= 1e4 ? 1e4 : 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", amount / unit);
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A small negative amount prints as -0.00, which the stripping turns into -0.
    if (text == "-0") text = "0";
    return text + (unit == 1e8 ? "亿" : unit == 1e4 ? "万" : "");
}

int fundChartY(const FundChartAxis& axis, double amount) {
    // A linear map from lo at 4500 to hi at 100: lo 0, hi 4400 and amount 1100 give 3400.
    const double at =
        std::floor(kFundScaleBottom - (amount - axis.lo) * (kFundScaleBottom - kFundScaleTop) / (axis.hi - axis.lo));
    // An amount that is not a finite number is drawn on the bottom line instead of reaching the
    // conversion to a whole twip.
    return std::isfinite(at) && std::fabs(at) < 1e9 ? static_cast<int>(at) : kFundScaleBottom;
}

FundChartPoints fundChartPoints(const FundChartData& d) {
    const FundChartAxis axis = fundChartAxis(d);
    FundChartPoints p;
    p.first = d.first;
    // Only drawn points are set; the others stay 0.
    for (int i = d.first; i <= kFundNewestPoint; ++i) {
        p.cash[i] = fundChartY(axis, d.cash[i]);
        p.total[i] = fundChartY(axis, d.total[i]);
        p.stock[i] = fundChartY(axis, d.stock[i]);
    }
    return p;
}

}  // namespace hf::ledger
