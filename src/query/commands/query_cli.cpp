// Commands of the query lists: list, signals.
#include <cmath>
#include <iostream>

#include "base/numbers.h"
#include "commands/cli_support.h"
#include "query/list_export.h"
#include "query/market_lists.h"
#include "store/absent_values.h"
#include "store/store.h"

namespace hf::cli {
namespace {

// Maps the --order word to a list order; any other word gives nullopt, which runList reports as a
// usage error.
std::optional<ListOrder> orderFromText(const std::string& text) {
    if (text == "name") return ListOrder::NameTable;
    if (text == "change") return ListOrder::ChangeRate;
    if (text == "reversal") return ListOrder::ReversalCount;
    if (text == "volume") return ListOrder::VolumeRatio;
    return std::nullopt;
}

// Keys are Single values held as Double: shown as the Single they came from; an absent key as "—".
std::string keyText(double key) {
    // For example, a key stored from the float 0.1 converts back to that same float and prints as
    // 0.1, while a double that is not exactly a float prints in its own shortest form.
    if (std::isnan(key)) return kAbsentText;
    const auto single = static_cast<float>(key);
    return static_cast<double>(single) == key ? shortestText(single) : shortestText(key);
}

// Writes the list as the screens do, exports it when asked, and prints it.
int writeAndPrint(Context& ctx, const Store& store, const Result<std::vector<ResultRecord>>& records,
                  const ParsedArgs& args, const std::string& title = {}) {
    if (!records) return failure(ctx, records.error());
    // The result list is written first, and a failure there stops both the CSV export and the
    // printing.
    if (auto s = writeResultListOf(store, *records); !s) return failure(ctx, s.error());
    if (auto csv = args.option("csv"))
        if (auto s = exportListCsv(store, *records, *csv, title); !s) return failure(ctx, s.error());
    ctx.out << "Position\tMarket\tCode\tName\tSortKey\n";
    const FullNames fullNames = fullNamesOrNone(store);
    std::int64_t position = 0;
    // Positions count from 1, and the market prints as its enumerator's number.
    for (const ResultRecord& r : *records)
        ctx.out << ++position << '\t' << static_cast<int>(r.market) << '\t' << cellText(r.codeText()) << '\t'
                << cellText(shownName(fullNames, r)) << '\t' << keyText(r.sortKey) << '\n';
    return kSuccess;
}

int runList(Context& ctx) {
    auto args = parseArgs(ctx, {"order", "csv"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    // Without --order, the list keeps the order of the name table.
    ListOrder order = ListOrder::NameTable;
    if (auto text = args->option("order")) {
        const auto parsed = orderFromText(*text);
        if (!parsed) return usageError(ctx, "--order 须是 name、change、reversal 或 volume");
        order = *parsed;
    }
    const Store store(ctx.appDir);
    // The sort key's title becomes the CSV title; runSignals passes no title.
    return writeAndPrint(ctx, store, buildMarketList(store, *market, order), *args, std::string(sortKeyTitle(order)));
}

int runSignals(Context& ctx) {
    auto args = parseArgs(ctx, {"csv"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    const Store store(ctx.appDir);
    return writeAndPrint(ctx, store, buildSignalList(store, *market), *args);
}

}  // namespace

std::vector<Command> queryCommands() {
    return {
        {"list", true, runList, true},
        {"signals", true, runSignals, true},
    };
}

}  // namespace hf::cli
