// The backtest command: a formula's signals over a range of days and their forward returns.
#include "backtest/backtest.h"
#include "backtest/backtest_csv.h"
#include "backtest/backtest_table.h"
#include "backtest/render/backtest_picture.h"
#include "commands/cli_support.h"
#include "formula/formula_library.h"
#include "shell/render/picture_export.h"
#include "shell/render/twips.h"

namespace hf::cli {
namespace {

std::optional<std::vector<Market>> parseMarkets(Context& ctx, const std::string& tag) {
    if (tag == "all") return std::vector<Market>(std::begin(kMarkets), std::end(kMarkets));
    const auto market = parseMarket(ctx, tag);
    if (!market) return std::nullopt;
    return std::vector<Market>{*market};
}

void printRow(Context& ctx, const std::vector<std::string>& cells) {
    for (std::size_t k = 0; k < cells.size(); ++k) ctx.out << (k ? "\t" : "") << cells[k];
    ctx.out << '\n';
}

void printSummary(Context& ctx, const BacktestOutcome& outcome) {
    printRow(ctx, backtestTableTitles());
    for (const HoldFigures& h : outcome.holds) printRow(ctx, backtestTableRow(h));
    ctx.err << backtestCountsSentence(outcome) << '\n';
}

Result<CompiledFormula> chosenFormula(Context& ctx, const ParsedArgs& args) {
    if (auto text = args.option("expr")) {
        const FormulaReferences references = bookReferences(ctx.appDir);
        return checkedFormula(*text, {}, &references);
    }
    return compiledBookFormula(ctx.appDir, *args.option("formula"), args.values("param"));
}

int runBacktestCommand(Context& ctx) {
    auto args = parseArgs(ctx, {"formula", "expr", "from", "to", "hold", "csv", "png", "param"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return usageError(ctx, "backtest needs a market: sh, sz or all");
    if (args->option("formula").has_value() == args->option("expr").has_value())
        return usageError(ctx, "give one of --formula NAME or --expr TEXT");
    if (args->option("expr") && args->option("param")) return failure(ctx, kExpressionHasNoParameters);
    if (!args->option("from") || !args->option("to")) return usageError(ctx, "backtest needs --from and --to");
    const auto markets = parseMarkets(ctx, args->positional[0]);
    if (!markets) return kUsage;
    const auto from = parseBacktestDate(*args->option("from"));
    if (!from) return failure(ctx, from.error());
    const auto to = parseBacktestDate(*args->option("to"));
    if (!to) return failure(ctx, to.error());
    BacktestRequest request{*markets, *from, *to};
    if (auto hold = args->option("hold")) {
        auto holds = parseHoldList(*hold);
        if (!holds) return failure(ctx, holds.error());
        request.holds = *holds;
    }
    if (auto s = checkBacktestRequest(request); !s) return failure(ctx, s.error());
    auto formula = chosenFormula(ctx, *args);
    if (!formula) return failure(ctx, formula.error());

    std::optional<BacktestCsv> csv;
    if (auto file = args->option("csv")) {
        csv.emplace(*file, request.holds);
        if (auto s = csv->open(); !s) return failure(ctx, s.error());
    }
    const BacktestHitSink sink =
        csv ? BacktestHitSink([&](const BacktestHit& h) { return csv->add(h); }) : BacktestHitSink();
    auto outcome = runBacktest(ctx.appDir, *formula, request, sink);
    if (!outcome) return failure(ctx, outcome.error());
    if (csv)
        if (auto s = csv->commit(); !s) return failure(ctx, s.error());
    if (auto png = args->option("png")) {
        ensureGuiApplication();
        const QImage picture = renderBacktestSurface(cumulativeMeans(outcome->days, 0), twips::kTwipsPerPixel);
        if (auto s = savePng(picture, *png); !s) return failure(ctx, s.error());
    }
    printSummary(ctx, *outcome);
    return kSuccess;
}

}  // namespace

std::vector<Command> backtestCommands() {
    return {
        {"backtest",
         "sh|sz|bj|all --formula NAME [--param N=9]...|--expr TEXT --from YYYYMMDD --to YYYYMMDD [--hold 1,5,10,20] "
         "[--csv FILE] [--png FILE]",
         "backtest a formula: on every trading day from .. to, the stocks on which its condition holds, and per hold "
         "period N\n"
         "  the return from the next day's open to the close N trading days after it (adjusted prices): mean, "
         "median and\n"
         "  share of winners of the signals and of every stock of the market on the same days; signals whose entry "
         "day opens\n"
         "  at its up-limit or whose file ends too soon are left out and counted. --csv writes one row per signal;\n"
         "  --param sets a parameter of the stored formula for this run (repeatable; the others keep their "
         "defaults);\n"
         "  --png draws the cumulative daily mean returns of the first hold period (signals red, market blue)",
         false, runBacktestCommand, true},
    };
}

}  // namespace hf::cli
