#include "ledger/ledger.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/numbers.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::ledger {
namespace {

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The first n characters of UTF-8 text, padded with blanks to n characters.
std::string fitChars(const std::string& s, size_t n) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size() && chars < n;) {
        size_t len = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        out += s.substr(i, len);
        i += len;
        ++chars;
    }
    out.append(n - chars, ' ');
    return out;
}

}  // namespace

std::string tradeCode(const std::string& code) { return fitChars(trimmed(code), 6); }
std::string tradeName(const std::string& name) { return fitChars(trimmed(name), 4); }

std::string tradeTotalText(Side side, double quantity, double price, double fees) {
    return plainNumber(side == Side::Buy ? quantity * price + fees : quantity * price - fees);
}

double cashBalance(RowSet& cash) {
    if (cash.count() == 0) return 0;
    cash.moveFirst();
    return cash.number(schema::account::kBalance);
}

Status deleteEmptyHoldings(LedgerDb& db, RowSet& holdings) {
    Transaction tx(db);
    if (!tx.status()) return tx.status();
    if (auto st = holdings.requery(); !st) return st;
    holdings.moveFirst();
    while (!holdings.eof()) {
        if (holdings.number(schema::holdings::kShares) == 0) {
            if (auto st = holdings.deleteCurrent(); !st) return st;
        } else {
            holdings.moveNext();
        }
    }
    if (auto st = tx.commit(); !st) return st;
    holdings.moveFirst();
    return success();
}

namespace {

namespace h = schema::holdings;
namespace fh = schema::history;

// Sets every given column of the pending row, stopping at the first that cannot be set.
Status setColumns(RowSet& rows, std::initializer_list<std::pair<const char*, Value>> values) {
    for (const auto& [column, value] : values)
        if (auto st = rows.set(column, value); !st) return st;
    return success();
}

// The newest stored day of a holding's stock: nothing for a market other than 1 or 2, a missing
// day file or one without a record.
Result<std::optional<StockDayRecord>> newestDay(const Store& store, RowSet& holdings) {
    const auto market = marketFromNumber(holdings.number(h::kMarket));
    if (!market) return std::optional<StockDayRecord>{};
    const auto path = store.dayFilePath(*market, holdings.text(h::kCode));
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::optional<StockDayRecord>{};
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file) return std::optional<StockDayRecord>{};
    return file->latest();
}

// The warning price carried up from the stop-loss ratio: set the first time, then raised only
// on a newer day.
Status updateWarningPrice(RowSet& holdings, const StockDayRecord& day, double price) {
    const double cost = holdings.number(h::kCostPrice);
    if (!(cost > 0)) return success();
    const double warning = holdings.number(h::kStopLoss) / cost * price;
    if (!std::isfinite(warning)) return success();
    const std::string dayText = std::to_string(day.Date);
    const std::string date = trimmedText(holdings.text(h::kDate));
    if (date.size() < 6) return setColumns(holdings, {{h::kDate, dayText}, {h::kWarningPrice, fixed2(warning)}});
    if (day.Date > leadingNumber(date) && warning > holdings.number(h::kWarningPrice))
        return setColumns(holdings, {{h::kWarningPrice, fixed2(warning)}, {h::kDate, dayText}});
    return success();
}

// Values the current holding at the day's close and stores its derived figures.
Status valueHolding(RowSet& holdings, const StockDayRecord& day, AnalysisResult& r) {
    const double price = day.Close / 1000.0;
    const double shares = holdings.number(h::kShares);
    const double invested = holdings.number(h::kInvested);
    const double value = shares * price;
    r.investment += invested;
    r.marketValue += value;
    if (auto st = holdings.edit(); !st) return st;
    if (auto st = setColumns(holdings, {{h::kClose, price}, {h::kMarketValue, value}}); !st) return st;
    if (invested > 0)
        if (auto st = holdings.set(h::kProfitRate, value / invested - 1); !st) return st;
    if (price > holdings.number(h::kCostPrice)) {
        const double costShares = std::floor(invested / price);
        if (auto st = setColumns(holdings, {{h::kCostShares, costShares}, {h::kZeroCostShares, shares - costShares}});
            !st)
            return st;
    }
    if (auto st = updateWarningPrice(holdings, day, price); !st) return st;
    return holdings.update();
}

// One fund history row per day: added after an older newest row, overwritten on the same day,
// never written when the newest row lies after today.
Result<bool> recordFundDay(RowSet& fund, const AnalysisResult& r, const std::string& today) {
    if (fund.count() > 0) {
        fund.moveLast();
        const double last = leadingNumber(fund.text(fh::kDate));
        const double now = leadingNumber(today);
        if (last > now) return false;
        if (last == now) {
            if (auto st = fund.edit(); !st) return st.error();
        } else {
            fund.addNew();
        }
    } else {
        fund.addNew();
    }
    if (auto st = setColumns(fund, {{fh::kDate, today},
                                    {fh::kStockValue, r.marketValue},
                                    {fh::kTotal, r.cash + r.marketValue},
                                    {fh::kCash, r.cash}});
        !st)
        return st.error();
    if (auto st = fund.update(); !st) return st.error();
    return true;
}

}  // namespace

Result<AnalysisResult> runAnalysis(LedgerDb& db, RowSet& holdings, const std::filesystem::path& appDir,
                                   const std::string& today) {
    auto fund = RowSet::open(db, fh::kTable);
    if (!fund) return fund.error();
    auto cashSet = RowSet::open(db, schema::account::kTable);
    if (!cashSet) return cashSet.error();
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    for (RowSet* rs : {&holdings, fund->get(), cashSet->get()})
        if (auto st = rs->requery(); !st) return st.error();

    AnalysisResult r;
    r.cash = cashBalance(**cashSet);
    const Store store(appDir);
    for (holdings.moveFirst(); !holdings.eof(); holdings.moveNext()) {
        auto day = newestDay(store, holdings);
        if (!day) return day.error();
        if (!day->has_value()) continue;
        if (auto st = valueHolding(holdings, **day, r); !st) return st.error();
    }
    if (r.investment > 0) r.ratio = r.marketValue / r.investment;
    auto written = recordFundDay(**fund, r, today);
    if (!written) return written.error();
    r.fundRowWritten = *written;
    if (auto st = tx.commit(); !st) return st.error();
    holdings.moveFirst();
    return r;
}

Result<AnalysisResult> analyzeHoldings(LedgerDb& db, const std::filesystem::path& appDir, const std::string& today) {
    auto holdings = RowSet::open(db, h::kTable);
    if (!holdings) return holdings.error();
    if (auto st = deleteEmptyHoldings(db, **holdings); !st) return st.error();
    return runAnalysis(db, **holdings, appDir, today);
}

Status storeStopLoss(RowSet& holdings, const std::string& text) {
    if (holdings.pending() != RowSet::Pending::Edit) return ledgerError("没有正在编辑的持股记录");
    const double price = leadingNumber(text);
    if (!isDecimal(text) || !std::isfinite(price)) return ledgerError(refusalMessage(Refusal::StopLossNotNumber));
    if (auto st = holdings.set(h::kStopLoss, price); !st) return st;
    return holdings.update();
}

std::string daysBefore(const std::string& yyyymmdd, int days) {
    using namespace std::chrono;
    if (yyyymmdd.size() != 8) return yyyymmdd;
    const int n = static_cast<int>(leadingNumber(yyyymmdd));
    const year_month_day ymd{year{n / 10000}, month{static_cast<unsigned>(n / 100 % 100)},
                             day{static_cast<unsigned>(n % 100)}};
    if (!ymd.ok()) return yyyymmdd;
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
    if (!db.hasTable(fh::kTable)) return d;
    auto rows = db.query(std::string("SELECT rowid, ") + fh::kDate + ", " + fh::kCash + ", " + fh::kTotal + ", " +
                             fh::kStockValue + " FROM " + fh::kTable + " ORDER BY rowid DESC LIMIT 49",
                         {});
    if (!rows) return rows.error();
    int k = 50;
    for (const auto& r : *rows) {
        if (k == 50) d.endDate = textOf(r.values[0]);
        d.startDate = textOf(r.values[0]);
        d.cash[k] = numberOf(r.values[1]);
        d.total[k] = numberOf(r.values[2]);
        d.stock[k] = numberOf(r.values[3]);
        d.first = k--;
    }
    return d;
}

namespace {

// The round step (1, 2 or 5 × 10^n) of at least `raw`.
double roundStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw * (1 - 1e-12)) return m * power;
    return 10 * power;
}

}  // namespace

std::vector<double> FundChartAxis::ticks() const {
    std::vector<double> out;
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
            if (!std::isfinite(v) || std::fabs(v) > 1e15) continue;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    FundChartAxis axis;
    // About four steps over the range; a flat history gets a step of a quarter of its amount.
    axis.step = roundStep(hi > lo ? (hi - lo) / 4 : std::max(std::fabs(hi), 4.0) / 4);
    axis.lo = std::floor(lo / axis.step) * axis.step;
    axis.hi = std::ceil(hi / axis.step) * axis.step;
    if (axis.hi <= axis.lo) axis.hi = axis.lo + axis.step;
    return axis;
}

std::string amountText(double amount) {
    const double a = std::fabs(amount);
    const double unit = a >= 1e8 ? 1e8 : a >= 1e4 ? 1e4 : 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", amount / unit);
    std::string text = buf;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text + (unit == 1e8 ? "亿" : unit == 1e4 ? "万" : "");
}

int fundChartY(const FundChartAxis& axis, double amount) {
    const double at = std::floor(4500 - (amount - axis.lo) * 4400 / (axis.hi - axis.lo));
    // An amount that is not a finite number is drawn on the bottom line instead of reaching the
    // conversion to a whole twip.
    return std::isfinite(at) && std::fabs(at) < 1e9 ? static_cast<int>(at) : 4500;
}

FundChartPoints fundChartPoints(const FundChartData& d) {
    const FundChartAxis axis = fundChartAxis(d);
    FundChartPoints p;
    p.first = d.first;
    for (int i = d.first; i <= 50; ++i) {
        p.cash[i] = fundChartY(axis, d.cash[i]);
        p.total[i] = fundChartY(axis, d.total[i]);
        p.stock[i] = fundChartY(axis, d.stock[i]);
    }
    return p;
}

}  // namespace hf::ledger
