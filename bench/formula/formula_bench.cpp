// Screening a generated market with a formula over the last 250 days of every stock, against a
// plain per-day, per-stock interpreter of the same checked tree over the same days.
//
//   formula_bench [--stocks 5300] [--length-scale 0.1] [--dir DIR] [--keep] [--rounds 3]
//                 [--expr TEXT] [--events]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "base/atomic_file.h"
#include "formula/column_eval.h"
#include "formula/formula_library.h"
#include "formula/plain_evaluator.h"
#include "formula/stock_series.h"
#include "query/formula_screening.h"
#include "scale_store.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/store.h"

namespace fs = std::filesystem;
using namespace hf;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long long kWindow = 250;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

[[noreturn]] void die(const std::string& what) {
    std::cerr << what << '\n';
    std::exit(1);
}

// Drops the cached pages of every file under root (after a sync, so that none is dirty).
void dropCache(const fs::path& root) {
    (void)syncFileSystem(root);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Our screening of both markets (on the given number of threads; nothing: one per processor);
// the hits listed.
std::size_t formulaScreening(const fs::path& app, const CompiledFormula& f, std::optional<std::size_t> threads) {
    std::size_t hits = 0;
    for (Market m : {Market::Shanghai, Market::Shenzhen}) {
        auto outcome = runExpressionScreening(app, m, f, kWindow, {}, ScreeningOptions{.threads = threads});
        if (!outcome) die(outcome.error().message());
        for (const auto& s : outcome->listed) hits += s.dates.size();
    }
    return hits;
}

enum class Evaluation {
    None,     // only the reading
    Plain,    // the tree walked for each day of the window, one value at a time
    Columns,  // the column evaluator
};

using EventsByCode = std::map<std::string, std::vector<ExRightsEvent>, std::less<>>;

// The events of both markets by stock code.
EventsByCode storedEvents(const fs::path& app) {
    EventsByCode byCode;
    for (Market m : {Market::Shanghai, Market::Shenzhen}) {
        auto events = readEvents(Store(app), m);
        if (!events) die(events.error().message());
        for (ExRightsEvent& e : *events) byCode[e.code].push_back(std::move(e));
    }
    return byCode;
}

// Every stock's same newest days read in one call (with the adjustment's margin for a stock with
// events, then forward-adjusted), then evaluated as asked; no marks, no list.
std::size_t sameDays(const fs::path& app, const CompiledFormula& f, Evaluation how) {
    const Store store(app);
    const EventsByCode events = storedEvents(app);
    const std::size_t reach = f.statements[*f.condition].lookback.value_or(1u << 30);
    std::size_t hits = 0;
    for (Market m : {Market::Shanghai, Market::Shenzhen}) {
        auto names = NameTable::open(store.nameTablePath(m), RecordFile::Access::ReadOnly);
        if (!names) die(names.error().message());
        auto all = names->readAll();
        if (!all) die(all.error().message());
        for (const NameRecord& n : *all) {
            auto file = DayFile::open(*store.dayFilePath(m, n.code()), RecordFile::Access::ReadOnly);
            if (!file) die(file.error().message());
            const auto own = events.find(n.code());
            const std::size_t margin = own == events.end() ? 0 : kAdjustmentMargin;
            const std::int64_t count = file->count();
            const std::int64_t read =
                std::min<std::int64_t>(count, kWindow + static_cast<std::int64_t>(reach + margin));
            auto days = file->readRange(count - read + 1, read);
            if (!days) die(days.error().message());
            if (how == Evaluation::None) continue;
            const std::vector<StockDayRecord> adjusted =
                own == events.end() ? std::vector<StockDayRecord>{}
                                    : formulaDays(*days, own->second, priceDecimals(m, n.code()));
            const StockSeries series(own == events.end() ? std::span<const StockDayRecord>(*days) : adjusted, *days);
            const long first =
                static_cast<long>(days->size()) - std::min<long>(kWindow, static_cast<long>(days->size()));
            if (how == Evaluation::Columns) {
                FormulaEvaluation columns(f, series);
                hits += daysHolding(columns.condition(), static_cast<std::size_t>(first)).size();
                continue;
            }
            test::PlainEvaluator plain(f, series);
            for (long i = first; i < static_cast<long>(days->size()); ++i)
                if (test::holdsPlain(plain.value(f.statements[*f.condition].value, i))) ++hits;
        }
    }
    return hits;
}

// Gives every stock a cash dividend and a bonus issue on two of its newest days (100 and 400
// days back, where it has them), replacing the store's events files.
void writeBenchEvents(const fs::path& app) {
    const Store store(app);
    for (Market m : {Market::Shanghai, Market::Shenzhen}) {
        auto names = readNameTable(store.nameTablePath(m));
        if (!names) die(names.error().message());
        std::vector<ExRightsEvent> events;
        for (const NameRecord& n : *names) {
            auto file = DayFile::open(*store.dayFilePath(m, n.code()), RecordFile::Access::ReadOnly);
            if (!file) die(file.error().message());
            for (const std::int64_t back : {100, 400}) {
                if (file->count() <= back) continue;
                auto date = file->dateOf(file->count() - back);
                if (!date) die(date.error().message());
                events.push_back({n.code(), *date, 1.5, back == 400 ? 3.0 : 0.0, 0, 0, 0});
            }
        }
        if (auto s = writeEvents(store, m, std::move(events)); !s) die(s.error().message());
    }
}

// Wall-clock and processor (user + system) seconds of one measurement.
struct Took {
    double wall = 1e30, cpu = 1e30;
};

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// One timed run of work after the cache is dropped (cold) or the file system synced (warm);
// the best of the runs so far is kept in took.
template <typename F>
void timeOnce(const fs::path& dir, bool cold, F work, std::size_t& result, Took& took) {
    if (cold)
        dropCache(dir);
    else
        (void)syncFileSystem(dir);
    const double cpu = cpuSeconds();
    const auto t = Clock::now();
    result = work();
    took.wall = std::min(took.wall, since(t));
    took.cpu = std::min(took.cpu, cpuSeconds() - cpu);
}

}  // namespace

int main(int argc, char** argv) {
    int stocks = 5300;
    double lengthScale = 0.1;
    int rounds = 3;
    fs::path dir = fs::temp_directory_path() / "hefeng_formula_bench";
    bool keep = false;
    bool withEvents = false;
    std::string text = "CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--stocks" && hasValue)
            stocks = std::stoi(argv[++i]);
        else if (a == "--length-scale" && hasValue)
            lengthScale = std::stod(argv[++i]);
        else if (a == "--rounds" && hasValue)
            rounds = std::stoi(argv[++i]);
        else if (a == "--dir" && hasValue)
            dir = argv[++i];
        else if (a == "--expr" && hasValue)
            text = argv[++i];
        else if (a == "--keep")
            keep = true;
        else if (a == "--events")
            withEvents = true;
        else
            die("usage: formula_bench [--stocks N] [--length-scale F] [--dir DIR] [--keep] [--rounds R] [--expr TEXT] "
                "[--events]");
    }
    auto formula = checkedFormula(text);
    if (!formula) die(formula.error().message());
    bench::ensureScaleStore(dir, stocks, lengthScale);
    if (withEvents) writeBenchEvents(dir);
    std::printf("formula: %s, window %lld days, best of %d%s\n", text.c_str(), kWindow, rounds,
                withEvents ? ", every stock with two ex-rights events" : "");
    std::size_t ours = 0, alone = 0, plain = 0, columns = 0, none = 0;
    for (bool cold : {false, true}) {
        const auto runOf = [&](Evaluation how) { return [&, how] { return sameDays(dir, *formula, how); }; };
        // The rounds take turns, so that a change in the machine's load falls on all four alike.
        Took tOurs, tAlone, tRead, tColumns, tPlain;
        for (int r = 0; r < rounds; ++r) {
            timeOnce(
                dir, cold, [&] { return formulaScreening(dir, *formula, std::nullopt); }, ours, tOurs);
            timeOnce(
                dir, cold, [&] { return formulaScreening(dir, *formula, 0); }, alone, tAlone);
            timeOnce(dir, cold, runOf(Evaluation::None), none, tRead);
            timeOnce(dir, cold, runOf(Evaluation::Columns), columns, tColumns);
            timeOnce(dir, cold, runOf(Evaluation::Plain), plain, tPlain);
        }
        const char* when = cold ? "cold" : "warm";
        std::printf(
            "%s: screening run (marks, list) %.3f s (cpu %.3f s), %zu hits | the same on one thread %.3f s (cpu %.3f "
            "s) | same days read only %.3f s (cpu %.3f s) | read + columns %.3f s (cpu %.3f s) | read + plain "
            "interpreter %.3f s (cpu %.3f s)\n",
            when, tOurs.wall, tOurs.cpu, ours, tAlone.wall, tAlone.cpu, tRead.wall, tRead.cpu, tColumns.wall,
            tColumns.cpu, tPlain.wall, tPlain.cpu);
        std::printf(
            "%s: plain / screening run = %.1f (cpu %.1f), on one thread %.1f, plain / columns = %.1f, evaluation "
            "alone (read subtracted, cpu) plain / columns = %.1f\n",
            when, tPlain.wall / tOurs.wall, tPlain.cpu / tOurs.cpu, tPlain.wall / tAlone.wall,
            tPlain.wall / tColumns.wall, (tPlain.cpu - tRead.cpu) / std::max(1e-9, tColumns.cpu - tRead.cpu));
        if (ours != plain || alone != plain || columns != plain) die("the hits differ");
    }
    if (!keep) fs::remove_all(dir);
    return 0;
}
