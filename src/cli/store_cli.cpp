// Commands over the stock data store: init, names, days.
#include <deque>
#include <ostream>

#include "base/numbers.h"
#include "chart/period_bars.h"
#include "commands/cli_support.h"
#include "store/absent_values.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"

namespace hf::cli {
namespace {

// Takes no options or positionals; init is the one writing command in this file, so main() has
// already created and prepared AppDir before this runs.
int runInit(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    // The writer-lock path in main() already ran the start-up steps.
    ctx.out << "AppDir " << ctx.appDir.string() << " ready\n";
    return kSuccess;
}

// Prints the chosen AppDir without requiring that it exists.
int runWhere(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    ctx.out << ctx.appDir.string() << '\n';
    return kSuccess;
}

int runNames(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    const Store store(ctx.appDir);
    // Rows pass through cellText so a control character inside a stored code or name cannot break
    // the tab-separated columns.
    auto names = readNameTable(store.nameTablePath(*market));
    if (!names) return failure(ctx, names.error());
    ctx.out << "Code\tName\n";
    for (const auto& n : *names) ctx.out << cellText(n.code()) << '\t' << cellText(n.name()) << '\n';
    return kSuccess;
}

void printDayHeader(std::ostream& out) {
    bool first = true;
    // Same field order as printDay, so header and columns line up.
    for (const auto& f : dayFields()) {
        out << (first ? "" : "\t") << f.name;
        first = false;
    }
    out << '\n';
}

// A field as the user reads it: "—" where the value is absent, "≥" before a Long stored at its
// limit; raw prints the stored numbers as they are.
std::string fieldText(const StockDayRecord& day, const DayFieldInfo& f, bool raw) {
    // Long fields always print their integer; outside raw mode a value at the Long limit gets the
    // at-limit mark in front. Single fields print shortestText, or the absent text when the value
    // counts as absent and raw is off.
    if (f.isLong) {
        const std::int32_t v = day.*f.longMember;
        return (!raw && atLongLimit(v) ? kAtLimitMark : "") + std::to_string(v);
    }
    if (!raw && isAbsent(day, f.singleMember)) return kAbsentText;
    return shortestText(day.*f.singleMember);
}

void printDay(std::ostream& out, const StockDayRecord& day, bool raw) {
    bool first = true;
    for (const auto& f : dayFields()) {
        if (!first) out << '\t';
        first = false;
        out << fieldText(day, f, raw);
    }
    out << '\n';
}

std::string wideText(std::int64_t value, bool atLeast) { return (atLeast ? kAtLimitMark : "") + std::to_string(value); }

void printBar(std::ostream& out, const PeriodBar& bar) {
    out << bar.Date << '\t' << bar.Open << '\t' << bar.High << '\t' << bar.Low << '\t' << bar.Close << '\t'
        << wideText(bar.Volume, bar.volumeAtLeast) << '\t' << wideText(bar.Amount, bar.amountAtLeast) << '\n';
}

// The bars of a period, read in slices from the first record on (the newest `last` of them
// kept back until the end; all printed as they close without it).
int printPeriodBars(Context& ctx, const DayFile& file, ChartPeriod period, std::optional<long long> last) {
    // Records are read at most 4096 at a time, so memory stays bounded for a file of any length.
    constexpr std::int64_t kSlice = 4096;
    const std::int64_t count = file.count();
    // Daily bars of the newest N days need only those days.
    std::int64_t first = 1;
    // Only daily bars map one-to-one onto records: count 10 with --last 3 starts at record 8;
    // --last 0 gives 11 and reads nothing; a larger --last starts at 1. Weekly and monthly bars
    // read every record.
    if (period == ChartPeriod::Day && last)
        first = std::max<std::int64_t>(1, count - std::min<long long>(*last, count) + 1);
    std::deque<PeriodBar> kept;
    // Without --last each closed bar prints at once; with it a deque holds at most the newest
    // `last` bars, dropping the oldest, and with --last 0 every bar is pushed then popped.
    const auto hand = [&](const PeriodBar& bar) {
        if (!last) return printBar(ctx.out, bar);
        kept.push_back(bar);
        if (static_cast<long long>(kept.size()) > *last) kept.pop_front();
    };
    ctx.out << "Date\tOpen\tHigh\tLow\tClose\tVolume\tAmount\n";
    PeriodAggregator gather(period);
    for (; first <= count; first += kSlice) {
        // Each slice is min(4096, records left): for 5000 records, 1 to 4096 and then 904 records
        // from 4097.
        auto days = file.readRange(first, std::min(kSlice, count - first + 1));
        if (!days) return failure(ctx, days.error());
        for (const auto& d : *days)
            if (auto bar = gather.add(d)) hand(*bar);
    }
    // finish() returns the bar still being built when the records run out, so the newest partial
    // period is not lost.
    if (auto bar = gather.finish()) hand(*bar);
    // The kept bars print after finish(), so the newest bar is among the last N.
    for (const PeriodBar& bar : kept) printBar(ctx.out, bar);
    return kSuccess;
}

int runDays(Context& ctx) {
    // --last and --period take values; --raw is a flag without one.
    auto args = parseArgs(ctx, {"last", "period"}, {"raw"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return wrongArguments(ctx);
    const bool raw = args->options.contains("raw");
    const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
    if (!stock) return kUsage;
    std::optional<long long> last;
    if (auto text = args->option("last")) {
        last = parseCount(*text);
        if (!last) return usageError(ctx, "--last 须是整数");
    }
    std::optional<ChartPeriod> period;
    if (auto text = args->option("period")) {
        period = periodFromKey(*text);
        if (!period) return usageError(ctx, "--period 须是 day、week 或 month");
        // Raw records and period bars are different outputs, so the two options are refused
        // together.
        if (raw) return usageError(ctx, "--raw 显示存储的记录，--period 显示K线，两者只能选一");
    }
    const Store store(ctx.appDir);
    const auto path = store.dayFilePath(stock->market, stock->code);
    // No path means the code cannot name a day file.
    if (!path) return failure(ctx, "股票代码 " + stock->code + " 无效");
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file) return failure(ctx, file.error());
    if (period) return printPeriodBars(ctx, *file, *period, last);
    // Printed in slices, so a file of any length is never held whole.
    constexpr std::int64_t kSlice = 4096;
    const std::int64_t count = file->count();
    // Same starting record as the daily case of printPeriodBars: the newest `last` records, or all
    // of them.
    std::int64_t first = last ? std::max<std::int64_t>(1, count - std::min<long long>(*last, count) + 1) : 1;
    printDayHeader(ctx.out);
    for (; first <= count; first += kSlice) {
        auto days = file->readRange(first, std::min(kSlice, count - first + 1));
        if (!days) return failure(ctx, days.error());
        for (const auto& d : *days) printDay(ctx.out, d, raw);
    }
    return kSuccess;
}

}  // namespace

// The second field is writesStore: only init takes the lock and runs the start-up steps; none of
// these sets needsStore.
std::vector<Command> storeCommands() {
    return {
        {"init", true, runInit},
        {"where", false, runWhere},
        {"names", false, runNames},
        {"days", false, runDays},
    };
}

}  // namespace hf::cli
