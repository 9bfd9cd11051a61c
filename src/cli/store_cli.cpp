// Commands over the stock data store: init, names, days.
#include <fstream>

#include "base/numbers.h"
#include "cli/cli_support.h"
#include "store/absent_values.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"

namespace hf::cli {
namespace {

int runInit(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return usageError(ctx, "init takes no arguments");
    // The writer-lock path in main() already ran the start-up steps.
    ctx.out << "AppDir " << ctx.appDir.string() << " ready\n";
    return kSuccess;
}

int runWhere(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return usageError(ctx, "where takes no arguments");
    ctx.out << ctx.appDir.string() << '\n';
    return kSuccess;
}

int runNames(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return usageError(ctx, "names needs a market: sh, sz or bj");
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    const Store store(ctx.appDir);
    auto names = readNameTable(store.nameTablePath(*market));
    if (!names) return failure(ctx, names.error());
    ctx.out << "Code\tName\n";
    for (const auto& n : *names) ctx.out << cellText(n.code()) << '\t' << cellText(n.name()) << '\n';
    return kSuccess;
}

void printDayHeader(std::ostream& out) {
    bool first = true;
    for (const auto& f : dayFields()) {
        out << (first ? "" : "\t") << f.name;
        first = false;
    }
    out << '\n';
}

// A field as the user reads it: "—" where the value is absent, "≥" before a Long stored at its
// limit; raw prints the stored numbers as they are.
std::string fieldText(const StockDayRecord& day, const DayFieldInfo& f, bool raw) {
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

int runDays(Context& ctx) {
    auto args = parseArgs(ctx, {"last"}, {"raw"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return usageError(ctx, "days needs a market and a code");
    const bool raw = args->options.contains("raw");
    const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
    if (!stock) return kUsage;
    std::optional<long long> last;
    if (auto text = args->option("last")) {
        last = parseCount(*text);
        if (!last) return usageError(ctx, "--last needs a whole number");
    }
    const Store store(ctx.appDir);
    const auto path = store.dayFilePath(stock->market, stock->code);
    if (!path) return failure(ctx, "股票代码 " + stock->code + " 无效");
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file) return failure(ctx, file.error());
    // Printed in slices, so a file of any length is never held whole.
    constexpr std::int64_t kSlice = 4096;
    const std::int64_t count = file->count();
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

std::vector<Command> storeCommands() {
    return {
        {"init", "", "create the data directories and empty name tables where missing", true, runInit},
        {"where", "", "print the data directory in use (--appdir, HEFENG_APPDIR, portable or per-user)", false,
         runWhere},
        {"names", "sh|sz|bj", "print a market's name table", false, runNames},
        {"days", "sh|sz|bj CODE [--last N] [--raw]",
         "print a stock's day records (the newest N with --last): an absent derived value as \"—\", a value "
         "stored at its limit with \"≥\" before it; --raw prints the stored numbers as they are",
         false, runDays},
    };
}

}  // namespace hf::cli
