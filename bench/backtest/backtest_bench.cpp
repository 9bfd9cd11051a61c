// A 3-year backtest of a generated whole market with four hold periods, against a plain
// baseline: every day file read whole, the formula evaluated over all of it, a loop over the
// days of the range, every return kept in double and sorted for the median.
//
//   backtest_bench [--stocks 5300] [--length-scale 1.0] [--years 3] [--dir DIR] [--keep]
//                  [--rounds 3] [--expr TEXT]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "backtest/backtest.h"
#include "base/atomic_file.h"
#include "formula/column_eval.h"
#include "formula/formula_library.h"
#include "formula/stock_series.h"
#include "scale_store.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/store.h"

namespace fs = std::filesystem;
using namespace hf;
using Clock = std::chrono::steady_clock;

namespace {

// Hold periods in trading days. The index k into this list also indexes ours->holds and the pairs
// that plainBacktest returns.
const std::vector<int> kHolds = {1, 5, 10, 20};

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Prints the message and exits with status 1, so figures are never compared after a failed read.
[[noreturn]] void die(const std::string& what) {
    std::cerr << what << '\n';
    std::exit(1);
}

// The count, mean and median of one list of returns, compared against ReturnFigures by same().
struct Figures {
    std::int64_t count = 0;
    double mean = 0;
    double median = 0;
};

// Sorts the vector in place, so it takes a non-const reference. An empty list gives count 0 with
// mean and median 0. The mean uses the unrounded doubles, but each middle value is rounded through
// float before the median is taken: with n = 5 it is sorted[2], with n = 4 it is the average of
// sorted[1] and sorted[2].
Figures figuresOf(std::vector<double>& returns) {
    Figures f;
    f.count = static_cast<std::int64_t>(returns.size());
    if (returns.empty()) return f;
    double sum = 0;
    for (double r : returns) sum += r;
    f.mean = sum / static_cast<double>(returns.size());
    std::sort(returns.begin(), returns.end());
    const std::size_t n = returns.size();
    const auto at = [&](std::size_t k) { return static_cast<double>(static_cast<float>(returns[k])); };
    f.median = n % 2 ? at(n / 2) : (at(n / 2 - 1) + at(n / 2)) / 2;
    return f;
}

// The plain baseline; limit opens are left out as the run does (main boards, 10 %).
std::vector<std::pair<Figures, Figures>> plainBacktest(const fs::path& app, const CompiledFormula& f, std::int32_t from,
                                                       std::int32_t to) {
    // Reads each non-index stock's whole day file, evaluates the formula over all of its days,
    // then looks only at days dated within [from, to].
    const Store store(app);
    std::vector<std::vector<double>> hits(kHolds.size()), market(kHolds.size());
    for (Market m : kMarkets) {
        auto names = readNameTable(store.nameTablePath(m));
        if (!names) die(names.error().message());
        auto events = readEvents(store, m);
        if (!events) die(events.error().message());
        for (const NameRecord& n : *names) {
            const std::string code = n.code();
            if (isIndexCode(m, code)) continue;
            auto file = DayFile::open(*store.dayFilePath(m, code), RecordFile::Access::ReadOnly);
            if (!file) die(file.error().message());
            auto stored = file->readRange(1, file->count());
            if (!stored) die(stored.error().message());
            std::vector<ExRightsEvent> own;
            // Scans every event of the market for each stock and keeps those with the same code.
            for (const ExRightsEvent& e : *events)
                if (e.code == code) own.push_back(e);
            // days holds the adjusted prices used for returns. stored keeps the raw records, whose
            // prices are divided by 1000 for the limit check.
            const std::vector<StockDayRecord> days = formulaDays(*stored, own, priceDecimals(m, code));
            const StockSeries series(days, *stored);
            FormulaEvaluation evaluation(f, series);
            const Series& condition = evaluation.condition();
            for (std::size_t i = 0; i < days.size(); ++i) {
                if (days[i].Date < from || days[i].Date > to) continue;
                // A NaN condition counts as no signal, and any nonzero value counts as a signal.
                const bool hit = !std::isnan(condition[i]) && condition[i] != 0;
                const std::size_t entry = i + 1;
                // Entry is the next day, so a signal on the last day has no trade.
                if (entry >= days.size()) continue;
                const StockDayRecord& e = (*stored)[entry];
                // The reference is RefPrice when it is positive, else the previous raw close. For
                // example, a close of 10000 gives 10.0, so the limit threshold below is 10 × 1.1 −
                // 0.005 = 10.995, and an open of 11.00 is skipped.
                const double ref = e.RefPrice > 0 ? e.RefPrice : (*stored)[i].Close / 1000.0;
                const bool onePrice = e.Open == e.High && e.High == e.Low && e.Low == e.Close;
                // From index 5 on, any open at or above the limit is skipped. Before that, only a
                // one-price bar opening above ref + 0.005 is skipped. A skipped entry leaves both
                // the signal and market lists.
                if (entry >= 5 ? e.Open / 1000.0 >= ref * 1.1 - 0.005 : onePrice && e.Open / 1000.0 > ref + 0.005)
                    continue;
                for (std::size_t k = 0; k < kHolds.size(); ++k) {
                    const std::size_t exit = entry + static_cast<std::size_t>(kHolds[k]);
                    // An exit past the last day drops only that hold, so the counts can differ
                    // between holds.
                    if (exit >= days.size()) continue;
                    // The return runs from the entry day's adjusted open to the exit day's
                    // adjusted close.
                    const double r = static_cast<double>(days[exit].Close) / days[entry].Open - 1;
                    market[k].push_back(r);
                    if (hit) hits[k].push_back(r);
                }
            }
        }
    }
    std::vector<std::pair<Figures, Figures>> out;
    // In each pair, first holds the signal figures and second the whole-market figures.
    for (std::size_t k = 0; k < kHolds.size(); ++k) out.emplace_back(figuresOf(hits[k]), figuresOf(market[k]));
    return out;
}

// Counts must match exactly, and two empty lists are always equal. Means may differ by at most
// 1e-9. Medians are compared exactly, which relies on the float rounding in figuresOf.
bool same(const Figures& plain, const ReturnFigures& ours) {
    if (plain.count != ours.count) return false;
    if (plain.count == 0) return true;
    return std::fabs(plain.mean - ours.mean) <= 1e-9 && plain.median == ours.median;
}

// Returns the fastest of the rounds in seconds. With zero or fewer rounds it returns 1e30.
template <typename F>
double best(int rounds, const fs::path& dir, F work) {
    double fastest = 1e30;
    for (int r = 0; r < rounds; ++r) {
        (void)syncFileSystem(dir);
        const auto t = Clock::now();
        work();
        fastest = std::min(fastest, since(t));
    }
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    int stocks = 5300;
    double lengthScale = 1.0;
    int rounds = 3;
    int years = 3;
    fs::path dir = fs::temp_directory_path() / "hefeng_backtest_bench";
    bool keep = false;
    std::string text = "CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // A flag missing its value, or an unknown argument, ends in the usage message. std::stoi
        // and std::stod throw on text that is not a number.
        if (a == "--stocks" && hasValue)
            stocks = std::stoi(argv[++i]);
        else if (a == "--length-scale" && hasValue)
            lengthScale = std::stod(argv[++i]);
        else if (a == "--rounds" && hasValue)
            rounds = std::stoi(argv[++i]);
        else if (a == "--years" && hasValue)
            years = std::stoi(argv[++i]);
        else if (a == "--dir" && hasValue)
            dir = argv[++i];
        else if (a == "--expr" && hasValue)
            text = argv[++i];
        else if (a == "--keep")
            keep = true;
        else
            die("usage: backtest_bench [--stocks N] [--length-scale F] [--years Y] [--dir DIR] [--keep] [--rounds R] "
                "[--expr TEXT]");
    }
    auto formula = checkedFormula(text);
    if (!formula) die(formula.error().message());
    // The store is built before any timing, so generating it is not measured.
    bench::ensureScaleStore(dir, stocks, lengthScale);
    // Counts 250 trading days per year. The request runs from the calendar's first date to its
    // last.
    const auto calendar = bench::scaleCalendar(250 * years);
    const BacktestRequest request{{Market::Shanghai, Market::Shenzhen}, calendar.front(), calendar.back(), kHolds};
    std::printf("formula: %s, %d .. %d (%d trading days), holds 1,5,10,20, best of %d, warm\n", text.c_str(),
                request.from, request.to, 250 * years, rounds);

    // Keeps the outcome of the last round for the comparison below.
    std::optional<BacktestOutcome> ours;
    const double tOurs = best(rounds, dir, [&] {
        auto outcome = runBacktest(dir, *formula, request);
        if (!outcome) die(outcome.error().message());
        ours = std::move(*outcome);
    });
    std::vector<std::pair<Figures, Figures>> plain;
    const double tPlain = best(rounds, dir, [&] { plain = plainBacktest(dir, *formula, request.from, request.to); });
    for (std::size_t k = 0; k < kHolds.size(); ++k) {
        // Relies on ours->holds being in the same order as kHolds.
        const HoldFigures& h = ours->holds[k];
        std::printf("hold %2d: signals %lld mean %.4f%% median %.4f%% | market %lld mean %.4f%% median %.4f%%\n",
                    h.hold, static_cast<long long>(h.hits.count), h.hits.mean * 100, h.hits.median * 100,
                    static_cast<long long>(h.market.count), h.market.mean * 100, h.market.median * 100);
        // The first hold whose figures differ stops the run before the timing line is printed.
        if (!same(plain[k].first, h.hits) || !same(plain[k].second, h.market)) die("the figures differ from plain");
    }
    std::printf("backtest %.3f s (%lld stocks, %lld signals) | plain whole-file loop %.3f s | plain / ours = %.2f\n",
                tOurs, static_cast<long long>(ours->stocks), static_cast<long long>(ours->hits), tPlain,
                tPlain / tOurs);
    // The generated store is removed unless --keep was given.
    if (!keep) fs::remove_all(dir);
    return 0;
}
