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

std::string tradeTotalText(int entryMode, double quantity, double price, double fees) {
    return plainNumber(entryMode == 1 ? quantity * price + fees : quantity * price - fees);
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
    auto fund = RowSet::open(db, fh::kTable);
    if (!fund) return fund.error();
    FundChartData d;
    d.endDate = today;
    d.startDate = daysBefore(today, 49);
    RowSet& f = **fund;
    if (f.count() > 0) {
        f.moveLast();
        d.endDate = f.text(fh::kDate);
        for (int k = 50; k > 1 && !f.bof(); --k, f.movePrevious()) {
            d.cash[k] = f.number(fh::kCash);
            d.total[k] = f.number(fh::kTotal);
            d.stock[k] = f.number(fh::kStockValue);
        }
    }
    return d;
}

FundChartPoints fundChartPoints(const FundChartData& d) {
    double lo = std::isfinite(d.cash[50]) ? d.cash[50] : 0;
    double hi = lo;
    for (const auto* s : {&d.cash, &d.total, &d.stock})
        for (int i = 1; i <= 50; ++i) {
            if (!std::isfinite((*s)[i])) continue;
            lo = std::min(lo, (*s)[i]);
            hi = std::max(hi, (*s)[i]);
        }
    double scale = (hi - lo) / 4400;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    // A stored amount that is not a finite number (or one far beyond any account) is drawn on
    // the bottom line instead of reaching the conversion to a whole twip.
    auto y = [scale](double v) {
        const double at = std::floor(4500 - v / scale);
        return std::isfinite(at) && std::fabs(at) < 1e9 ? static_cast<int>(at) : 4500;
    };
    FundChartPoints p;
    for (int i = 1; i <= 50; ++i) {
        p.cash[i] = y(d.cash[i]);
        p.total[i] = y(d.total[i]);
        p.stock[i] = y(d.stock[i]);
    }
    return p;
}

}  // namespace hf::ledger
