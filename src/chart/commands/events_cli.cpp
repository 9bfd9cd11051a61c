// The import-events command: ex-rights and ex-dividend days from a CSV into the events files.
#include "chart/commands/chart_cli.h"
#include "import/import_events.h"
#include "store/text_file.h"

namespace hf::cli {
namespace {

// The command takes exactly one positional argument, the CSV path, and no options. It prints one
// row per market: total, new and replaced events and re-derived days. The counts of events not
// carried out and events of another market follow only when they are above zero.
int runImportEvents(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    auto summary = importEvents(Store(ctx.appDir), args->positional[0]);
    if (!summary) return failure(ctx, summary.error());
    ctx.out << "Market\tEvents\tNew\tReplaced\tRederivedDays\n";
    for (const auto& m : summary->markets)
        ctx.out << marketTag(m.market) << '\t' << m.total << '\t' << m.added << '\t' << m.replaced << '\t'
                << m.rederived << '\n';
    if (summary->notCarriedOut > 0) ctx.out << "NotCarriedOut\t" << summary->notCarriedOut << '\n';
    if (summary->otherMarket > 0) ctx.out << "OtherMarket\t" << summary->otherMarket << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> eventCommands() {
    return {
        {"import-events", true, runImportEvents},
    };
}

}  // namespace hf::cli
