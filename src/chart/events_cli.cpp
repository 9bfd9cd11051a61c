// The import-events command: ex-rights and ex-dividend days from a CSV into the events files.
#include "chart/chart_cli.h"
#include "query/import_events.h"
#include "store/text_file.h"

namespace hf::cli {
namespace {

// Takes exactly one positional argument, the CSV path, and no options. importEvents merges that
// CSV into the store under ctx.appDir, and its per-market summary is printed as tab-separated
// rows.
int runImportEvents(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    // No path, or more than one, is a usage error rather than a failure, so nothing is imported.
    if (args->positional.size() != 1) return usageError(ctx, "import-events needs a CSV file");
    auto summary = importEvents(Store(ctx.appDir), args->positional[0]);
    if (!summary) return failure(ctx, summary.error());
    ctx.out << "Market\tEvents\tNew\tReplaced\n";
    for (const auto& m : summary->markets)
        ctx.out << marketTag(m.market) << '\t' << m.total << '\t' << m.added << '\t' << m.replaced << '\n';
    // The count of skipped Beijing lines goes to the error stream only as a notice; the command
    // still returns success.
    if (summary->beijingLines > 0)
        ctx.err << "跳过 " << summary->beijingLines << " 行北京市场的股票：本系统只存沪深两市\n";
    return kSuccess;
}

}  // namespace

// The single entry pairs the import-events name and its usage text with runImportEvents.
std::vector<Command> eventCommands() {
    return {
        {"import-events", "FILE",
         "merge ex-rights days from a CSV (code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,"
         "rights_price) into shcqcx.csv / szcqcx.csv; a code is six digits, alone or as sh600000, sh.600000, SH#600000 "
         "or 600000.SH; lines of Beijing stocks are left out",
         true, runImportEvents},
    };
}

}  // namespace hf::cli
