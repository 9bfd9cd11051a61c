// Commands of the jump list and the watch list: find, watch add|remove|show.
#include "chart/commands/chart_cli.h"
#include "jump/stock_finder.h"
#include "query/list_export.h"
#include "watch/watch_lists.h"

namespace hf::cli {
namespace {

int runFind(Context& ctx) {
    auto args = parseArgs(ctx, {"limit"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    long long limit = 20;
    if (auto text = args->option("limit")) {
        const auto n = parseCount(*text);
        if (!n || *n < 1) return usageError(ctx, "--limit 须是不小于 1 的整数");
        limit = *n;
    }
    auto finder = StockFinder::load(Store(ctx.appDir));
    if (!finder) return failure(ctx, finder.error());
    ctx.out << "Market\tCode\tName\n";
    for (const StockMatch& m : finder->find(args->positional[0], static_cast<std::size_t>(limit)))
        ctx.out << marketTag(m.market) << '\t' << m.code << '\t' << m.name << '\n';
    return kSuccess;
}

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
    auto args = parseArgs(ctx, {"csv"});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    const Store store(ctx.appDir);
    auto records = buildWatchResultList(store);
    if (!records) return failure(ctx, records.error());
    if (auto csv = args->option("csv"))
        if (auto s = exportListCsv(store, *records, *csv); !s) return failure(ctx, s.error());
    ctx.out << "Position\tMarket\tCode\tName\n";
    std::int64_t position = 0;
    for (const ResultRecord& r : *records)
        ctx.out << ++position << '\t' << marketTag(*marketFromNumber(r.market)) << '\t' << r.codeText() << '\t'
                << r.nameText() << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> jumpCommands() {
    return {
        {"find", false, runFind},
        {"watch add", true, runWatchAdd},
        {"watch remove", true, runWatchRemove},
        {"watch show", false, runWatchShow},
    };
}

}  // namespace hf::cli
