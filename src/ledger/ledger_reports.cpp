/*
 * Builds the ledger's reports: a cash reconciliation, profit per holding, time-weighted and
 * money-weighted returns over two periods, and CSV exports of four tables. Every report reads rows
 * from the LedgerDb through the row readers, and trades are matched to their detail rows by the
 * trade's rowid for the cash moved and the profit realized. The newest close of a holding comes
 * from its day file in the store under appDir. Nothing here writes the ledger; only exportTable
 * writes, and only its target file.
 */
#include "ledger/ledger_reports.h"

#include <chrono>
#include <cmath>
#include <map>
#include <span>

#include "base/atomic_file.h"
#include "base/csv_cell.h"
#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/ledger_rows.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/table_view.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::ledger {
namespace {

namespace h = schema::holdings;
namespace t = schema::trades;
namespace d = schema::details;
namespace m = schema::movements;
namespace f = schema::history;

// One figure of each trade's detail row by the trade's rowid: the cash it moved or the profit it
// realized. A trade row of a ledger kept before trade details has none.
Result<std::map<std::int64_t, double>> detailFigures(LedgerDb& db, double TradeDetail::*figure) {
    std::map<std::int64_t, double> out;
    auto details = readTradeDetails(db);
    if (!details) return details.error();
    for (const TradeDetail& detail : *details) out[detail.tradeId] = detail.*figure;
    return out;
}

// Dates are stored as yyyymmdd text; the number at the start of the trimmed text is the date, so
// "20240305" gives 20240305.
int dateNumber(const std::string& text) { return static_cast<int>(leadingNumber(std::string(trimBlanks(text)))); }

// Splits yyyymmdd into year, month and day and counts calendar days, so 20240101 to 20250101 gives
// 366.
int daysBetween(int from, int to) {
    using namespace std::chrono;
    auto days = [](int n) {
        return sys_days{year_month_day{year{n / 10000}, month{static_cast<unsigned>(n / 100 % 100)},
                                       day{static_cast<unsigned>(n % 100)}}};
    };
    return static_cast<int>((days(to) - days(from)).count());
}

// Moves a yyyymmdd date back one year (20240305 gives 20230305); the result is only compared as a
// bound, so 20240229 giving 20230229 still works.
int yearBefore(int date) { return date - 10000; }

// Any missing link (an unknown market, no day file path, a file that fails to open, no latest
// record) gives nothing, and the caller falls back. The stored close is in thousandths, so 12340
// reads as 12.34.
std::optional<double> newestClose(const std::filesystem::path& appDir, MarketChoice stored, const std::string& code) {
    const auto market = marketFromNumber(storedMarketNumber(stored));
    if (!market) return std::nullopt;
    const auto path = Store(appDir).dayFilePath(*market, std::string(trimBlanks(code)));
    if (!path) return std::nullopt;
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file) return std::nullopt;
    auto latest = file->latest();
    if (!latest || !latest->has_value()) return std::nullopt;
    return (*latest)->Close / 1000.0;
}

// Each cell goes through csvCell, and cells are joined with commas; every line ends in CRLF.
std::string csvLine(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csvCell(cells[i]);
    return out + "\r\n";
}

}  // namespace

// Both sides pass through fixed2, so balanced allows only a difference below half a cent.
double CashReconciliation::expected() const { return fixed2(deposits - withdrawals + tradeFlows); }
bool CashReconciliation::balanced() const { return std::fabs(expected() - fixed2(balance)) < 0.005; }

// Only movement types "存" and "取" count; any other type is ignored.
Result<CashReconciliation> reconcileCash(LedgerDb& db) {
    CashReconciliation r;
    auto moves = readCashMovements(db);
    if (!moves) return moves.error();
    for (const auto& move : *moves) {
        if (move.type == "存") r.deposits += move.amount;
        if (move.type == "取") r.withdrawals += move.amount;
    }
    auto cash = detailFigures(db, &TradeDetail::cashDelta);
    if (!cash) return cash.error();
    auto trades = readTrades(db);
    if (!trades) return trades.error();
    for (const auto& trade : *trades) {
        // A trade with a detail row counts its cashDelta, which may include costs. Without one, a
        // buy subtracts its total and a sell adds it. Example: a deposit of 10000, a buy of 3000
        // without detail, and a sell with cashDelta 3490 give trade flows of 490 and an expected
        // 10490.
        if (auto it = cash->find(trade.rowid); it != cash->end()) {
            r.tradeFlows += it->second;
            continue;
        }
        const std::string type = std::string(trimBlanks(trade.type));
        if (type == schema::tradeType::kBuy) r.tradeFlows -= trade.total;
        if (type == schema::tradeType::kSell) r.tradeFlows += trade.total;
    }
    auto account = findAccount(db);
    if (!account) return account.error();
    // Without an account row the balance keeps its default.
    if (*account) r.balance = (*account)->balance;
    // Sums are rounded once at the end, not at each step.
    r.deposits = fixed2(r.deposits);
    r.withdrawals = fixed2(r.withdrawals);
    r.tradeFlows = fixed2(r.tradeFlows);
    return r;
}

std::string reconciliationText(const CashReconciliation& r) {
    std::string text = "存入 " + FormatFixed(r.deposits) + " − 取出 " + FormatFixed(r.withdrawals) + " + 交易 " +
                       FormatFixed(r.tradeFlows) + " = " + FormatFixed(r.expected()) + "，账目余额 " +
                       FormatFixed(r.balance);
    if (r.balanced()) return text + "，相符";
    // The difference is balance minus expected, so a positive figure means the account holds more
    // than the movements explain.
    return text + "，不符，相差 " + FormatFixed(r.balance - r.expected());
}

Result<ProfitReport> profitReport(LedgerDb& db, const std::filesystem::path& appDir) {
    ProfitReport report;
    auto realized = detailFigures(db, &TradeDetail::realized);
    if (!realized) return realized.error();
    // Realized profit by stock and market, in the order the stocks were first traded.
    std::map<std::pair<std::string, MarketChoice>, double> byStock;
    std::vector<std::pair<std::string, MarketChoice>> order;
    std::map<std::pair<std::string, MarketChoice>, std::string> names;
    auto trades = readTrades(db);
    if (!trades) return trades.error();
    for (const auto& trade : *trades) {
        const auto key = std::make_pair(trade.code, trade.market);
        if (!byStock.contains(key)) order.push_back(key);
        // emplace keeps the name from the stock's first trade. A trade without a detail row adds 0
        // but still puts its stock in the order.
        names.emplace(key, trade.name);
        const auto it = realized->find(trade.rowid);
        byStock[key] += it == realized->end() ? 0.0 : it->second;
    }
    auto holdings = readHoldings(db);
    if (!holdings) return holdings.error();
    std::map<std::pair<std::string, MarketChoice>, bool> listed;
    for (const auto& holding : *holdings) {
        HoldingProfit p;
        p.code = holding.code;
        p.name = holding.name;
        p.market = holding.market;
        p.shares = holding.shares;
        p.invested = holding.invested;
        const auto close = newestClose(appDir, p.market, p.code);
        const double stored = holding.close;
        // Uses the newest day-file close, else the stored close when positive, else the invested
        // sum, which makes the floating profit 0. Example: 100 shares at a close of 12.34 give
        // 1234.
        p.marketValue = close ? p.shares * *close : stored > 0 ? p.shares * stored : p.invested;
        p.floating = fixed2(p.marketValue - p.invested);
        const auto key = std::make_pair(p.code, p.market);
        // Realized profit goes only on the first holding row of a stock and market, so a stock
        // listed twice is not counted twice; listed[key] starts as false.
        if (!listed[key]) p.realized = fixed2(byStock[key]);
        listed[key] = true;
        report.holdings.push_back(p);
    }
    // Stocks traded but no longer held follow the holdings with only their realized profit, unless
    // it is exactly 0.
    for (const auto& key : order) {
        if (listed[key] || byStock[key] == 0) continue;
        HoldingProfit p;
        p.code = key.first;
        p.market = key.second;
        p.name = names[key];
        p.realized = fixed2(byStock[key]);
        report.holdings.push_back(p);
    }
    for (const auto& p : report.holdings) {
        report.invested += p.invested;
        report.marketValue += p.marketValue;
        report.floating += p.floating;
        report.realized += p.realized;
    }
    // Invested and market value totals stay unrounded; realized and floating totals are rounded
    // after summing.
    report.realized = fixed2(report.realized);
    report.floating = fixed2(report.floating);
    auto account = findAccount(db);
    if (!account) return account.error();
    report.cash = *account ? (*account)->balance : 0.0;
    return report;
}

// Needs at least two flows, with at least one negative and one positive, else nothing. Each flow
// is discounted by the years since the first flow (days / 365), so the first flow must carry the
// earliest date. Example: -1000 on 20240101 and +1100 on 20250101 (366 days) give about 0.0997.
std::optional<double> xirr(const std::vector<DatedFlow>& flows) {
    if (flows.size() < 2) return std::nullopt;
    bool in = false;
    bool out = false;
    for (const auto& fl : flows) {
        in = in || fl.amount < 0;
        out = out || fl.amount > 0;
    }
    if (!in || !out) return std::nullopt;
    const int first = flows.front().date;
    auto npv = [&](double rate) {
        double sum = 0;
        for (const auto& fl : flows) sum += fl.amount / std::pow(1 + rate, daysBetween(first, fl.date) / 365.0);
        return sum;
    };
    // lo stays just above -1 so 1 + rate stays positive. hi grows tenfold up to 1e6 until the
    // present value changes sign; without a sign change there is no rate.
    double lo = -0.999999;
    double hi = 1.0;
    while (npv(hi) * npv(lo) > 0 && hi < 1e6) hi *= 10;
    if (npv(hi) * npv(lo) > 0) return std::nullopt;
    // 300 halvings of the bracket leave lo and hi as close as doubles allow.
    for (int i = 0; i < 300; ++i) {
        const double mid = (lo + hi) / 2;
        if (npv(mid) * npv(lo) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// Chains the growth of each step between consecutive values, after taking out the money put in
// after the earlier date and up to the later one. Steps that start at a value of 0 or less are
// skipped. Example: 1000 to 1600 with 500 deposited gives 1.1, then 1600 to 1760 gives 1.1, so the
// result is 0.21.
std::optional<double> timeWeightedReturn(const std::vector<DatedValue>& values,
                                         const std::vector<DatedFlow>& deposits) {
    if (values.size() < 2) return std::nullopt;
    double growth = 1;
    for (size_t i = 1; i < values.size(); ++i) {
        const DatedValue& before = values[i - 1];
        const DatedValue& now = values[i];
        double net = 0;
        for (const auto& fl : deposits)
            if (fl.date > before.date && fl.date <= now.date) net += fl.amount;
        if (before.value <= 0) continue;
        growth *= (now.value - net) / before.value;
    }
    return growth - 1;
}

Result<std::vector<PeriodReturn>> periodReturns(LedgerDb& db) {
    auto history = readFundDays(db);
    if (!history) return history.error();
    auto moves = readCashMovements(db);
    if (!moves) return moves.error();
    std::vector<DatedValue> values;
    for (const auto& day : *history) values.push_back({dateNumber(day.date), day.total});
    // Net money put in, dated: deposits positive, withdrawals negative.
    std::vector<DatedFlow> netIn;
    for (const auto& move : *moves)
        netIn.push_back({dateNumber(move.date), move.type == "取" ? -move.amount : move.amount});
    // The two periods always come back; with no fund history both are left without returns.
    std::vector<PeriodReturn> out{{"全部", {}, {}}, {"近一年", {}, {}}};
    if (values.empty()) return out;
    const int end = values.back().date;
    for (auto& period : out) {
        const bool lastYear = period.period == "近一年";
        // A cutoff of 0 lets every dated day into the whole period.
        const int cutoff = lastYear ? yearBefore(end) : 0;
        std::vector<DatedValue> span;
        for (size_t i = 0; i < values.size(); ++i) {
            // Also keeps the last day on or before the cutoff as the start value. Example: with a
            // cutoff of 20230305 and days 20230301 and 20230310, 20230301 opens the span.
            const bool startsSpan = i + 1 < values.size() && values[i + 1].date > cutoff && values[i].date <= cutoff;
            if (values[i].date > cutoff || startsSpan) span.push_back(values[i]);
        }
        period.twr = timeWeightedReturn(span, netIn);
        std::vector<DatedFlow> flows;
        int from = 0;
        // For the last year, the opening value is paid in as an outflow, and only movements after
        // that day count. For the whole period every movement up to the end counts. Money put in
        // is negative, and the final total comes in positive on the last day.
        if (lastYear && !span.empty() && span.front().date <= cutoff) {
            from = span.front().date;
            flows.push_back({from, -span.front().value});
        }
        for (const auto& fl : netIn)
            if (fl.date > from && fl.date <= end) flows.push_back({fl.date, -fl.amount});
        flows.push_back({end, values.back().value});
        // xirr measures from the first flow, so flows are sorted by date; a stable sort keeps the
        // order of flows on the same day.
        std::stable_sort(flows.begin(), flows.end(),
                         [](const DatedFlow& a, const DatedFlow& b) { return a.date < b.date; });
        period.xirr = xirr(flows);
    }
    return out;
}

namespace {

// One exported table: its stored rows and the columns the file shows; the trades are numbered,
// with each row's realized profit after its columns.
struct ExportFile {
    const char* table;
    TableView view;
    bool trades = false;
};

// History and any other value export the fund history.
ExportFile exportFile(ExportKind kind) {
    switch (kind) {
        case ExportKind::Trades:
            return {t::kTable, views::kTradesExport, true};
        case ExportKind::Cash:
            return {m::kTable, views::kCashExport};
        case ExportKind::Holdings:
            return {h::kTable, views::kHoldingsExport};
        case ExportKind::History:
            break;
    }
    return {f::kTable, views::kHistoryExport};
}

}  // namespace

std::vector<std::string> exportTitles(ExportKind kind) {
    const ExportFile file = exportFile(kind);
    std::vector<std::string> titles;
    if (file.trades) titles.emplace_back(schema::kRowNumberTitle);
    for (auto& title : shownTitles(file.view)) titles.push_back(std::move(title));
    // Trades get the row-number title first and the detail table's realized title last, matching
    // the cells csvText builds.
    if (file.trades) titles.emplace_back(findColumn(d::kColumns, d::kRealized)->title);
    return titles;
}

Result<std::string> csvText(LedgerDb& db, ExportKind kind) {
    const ExportFile file = exportFile(kind);
    std::map<std::int64_t, double> realizedByTrade;
    if (file.trades) {
        auto realized = detailFigures(db, &TradeDetail::realized);
        if (!realized) return realized.error();
        realizedByTrade = std::move(*realized);
    }
    auto rows = readTableRows(db, *findTable(file.table));
    if (!rows) return rows.error();
    // Output starts with the UTF-8 byte order mark, then the title line.
    std::string out = "\xEF\xBB\xBF" + csvLine(exportTitles(kind));
    int n = 0;
    for (const auto& r : *rows) {
        std::vector<std::string> cells;
        if (file.trades) cells.push_back(std::to_string(++n));
        for (auto& cell : shownCells(file.view, r.values)) cells.push_back(std::move(cell));
        if (file.trades) {
            const auto it = realizedByTrade.find(r.rowid);
            // Trades are numbered from 1 in stored order; a trade without a detail row gets an
            // empty realized cell.
            cells.push_back(it == realizedByTrade.end() ? std::string() : FormatFixed(it->second));
        }
        out += csvLine(cells);
    }
    return out;
}

Status exportTable(LedgerDb& db, ExportKind kind, const std::filesystem::path& file) {
    auto text = csvText(db, kind);
    if (!text) return text.error();
    // If reading the ledger fails, no file is written; otherwise the whole text is written in one
    // atomic write.
    return writeFileAtomically(file, std::as_bytes(std::span(text->data(), text->size())));
}

std::string returnPercentText(const std::optional<double>& ratio) {
    // A ratio shows as a percentage (0.21 as FormatFixed of 21 with "%"), and a missing return
    // shows as "-".
    return ratio ? FormatFixed(*ratio * 100) + "%" : "-";
}

std::string returnsText(const PeriodReturn& r) {
    return "时间加权 " + returnPercentText(r.twr) + "，资金加权 " + returnPercentText(r.xirr);
}

}  // namespace hf::ledger
