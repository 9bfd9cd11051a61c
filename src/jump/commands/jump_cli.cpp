// The jump list's command: find.
#include "chart/commands/chart_cli.h"
#include "jump/stock_finder.h"

namespace hf::cli {
namespace {

// Handles find with exactly one positional query and an optional --limit, then prints a
// tab-separated header and one line per match.
int runFind(Context& ctx) {
    auto args = parseArgs(ctx, {"limit"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    // The default is 20 matches. A --limit that does not parse as a count of at least 1 is a usage
    // error.
    long long limit = 20;
    if (auto text = args->option("limit")) {
        const auto n = parseCount(*text);
        if (!n || *n < 1) return usageError(ctx, "--limit 须是不小于 1 的整数");
        limit = *n;
    }
    auto finder = StockFinder::load(Store(ctx.appDir));
    // A failed load of the name tables ends the command before any output.
    if (!finder) return failure(ctx, finder.error());
    ctx.out << "Market\tCode\tName\n";
    for (const StockMatch& m : finder->find(args->positional[0], static_cast<std::size_t>(limit)))
        ctx.out << marketTag(m.market) << '\t' << m.code << '\t' << m.name << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> jumpCommands() {
    return {
        {"find", false, runFind},
    };
}

}  // namespace hf::cli
