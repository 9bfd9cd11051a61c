// The import-events command: ex-rights and ex-dividend days from a CSV into the events files.
#include "chart/commands/chart_cli.h"
#include "import/import_events.h"
#include "store/text_file.h"

namespace hf::cli {
namespace {

int runImportEvents(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return usageError(ctx, "import-events needs a CSV file");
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
        {"import-events", "FILE",
         "merge ex-rights days into shcqcx.csv / szcqcx.csv / bjcqcx.csv and derive the stored days they touch again: "
         "a CSV "
         "(code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price; a code is six digits, "
         "alone or as sh600000, sh.600000, SH#600000 or 600000.SH; Beijing stocks are left out) or a dividend table "
         "(送股,转增,派息,除权除息日 per 10 shares; ts_code,"
         "stk_div,cash_div,ex_date or code,dividOperateDate,dividCashPsBeforeTax,dividStocksPs per share)",
         true, runImportEvents},
    };
}

}  // namespace hf::cli
