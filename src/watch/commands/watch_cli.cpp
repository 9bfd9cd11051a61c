// Commands of the watch list: watch add|remove|show.
#include "chart/commands/chart_cli.h"
#include "query/list_export.h"
#include "watch/watch_lists.h"

namespace hf::cli {
namespace {

// Needs exactly two positional arguments, turned into a stock by parseStock, which reports its own
// errors; a wrong count is reported here. Either failure gives nullopt, and the caller returns
// kUsage.
std::optional<WatchEntry> entryOf(Context& ctx, const ParsedArgs& args) {
    if (args.positional.size() != 2) {
        wrongArguments(ctx);
        return std::nullopt;
    }
    const auto stock = parseStock(ctx, args.positional[0], args.positional[1]);
    if (!stock) return std::nullopt;
    return WatchEntry{stock->market, stock->code};
}

int runWatchAdd(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    const auto entry = entryOf(ctx, *args);
    if (!entry) return kUsage;
    // The boolean says whether the entry was new, and it picks the message; a duplicate is not an
    // error.
    auto added = addToWatchList(Store(ctx.appDir), *entry);
    if (!added) return failure(ctx, added.error());
    ctx.out << (*added ? "已加入自选股" : "已在自选股中") << '\t' << watchEntryText(*entry) << '\n';
    return kSuccess;
}

int runWatchRemove(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    const auto entry = entryOf(ctx, *args);
    if (!entry) return kUsage;
    auto removed = removeFromWatchList(Store(ctx.appDir), *entry);
    if (!removed) return failure(ctx, removed.error());
    ctx.out << (*removed ? "已从自选股删除" : "不在自选股中") << '\t' << watchEntryText(*entry) << '\n';
    return kSuccess;
}

int runWatchShow(Context& ctx) {
    // csv is the only option. When given, the list is exported before the table is printed, and an
    // export failure ends the command before any output.
    auto args = parseArgs(ctx, {"csv"});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    const Store store(ctx.appDir);
    auto records = buildWatchResultList(store);
    if (!records) return failure(ctx, records.error());
    if (auto csv = args->option("csv"))
        if (auto s = exportListCsv(store, *records, *csv); !s) return failure(ctx, s.error());
    ctx.out << "Position\tMarket\tCode\tName\n";
    // Positions count from 1 in list order.
    std::int64_t position = 0;
    for (const ResultRecord& r : *records)
        ctx.out << ++position << '\t' << marketTag(*marketFromNumber(r.market)) << '\t' << r.codeText() << '\t'
                << r.nameText() << '\n';
    return kSuccess;
}

}  // namespace

// The flag is true for the two commands that change the list and false for show.
std::vector<Command> watchCommands() {
    return {
        {"watch add", true, runWatchAdd},
        {"watch remove", true, runWatchRemove},
        {"watch show", false, runWatchShow},
    };
}

}  // namespace hf::cli
