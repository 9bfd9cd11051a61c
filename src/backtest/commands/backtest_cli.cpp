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

// "all" expands to every entry of kMarkets; any other tag goes through parseMarket, and a refusal
// makes the command return kUsage.
std::optional<std::vector<Market>> parseMarkets(Context& ctx, const std::string& tag) {
    if (tag == "all") return std::vector<Market>(std::begin(kMarkets), std::end(kMarkets));
    const auto market = parseMarket(ctx, tag);
    if (!market) return std::nullopt;
    return std::vector<Market>{*market};
}

void printRow(Context& ctx, const std::vector<std::string>& cells) {
    // Cells are tab-separated with no tab before the first.
    for (std::size_t k = 0; k < cells.size(); ++k) ctx.out << (k ? "\t" : "") << cells[k];
    ctx.out << '\n';
}

void printSummary(Context& ctx, const BacktestOutcome& outcome) {
    printRow(ctx, backtestTableTitles());
    for (const HoldFigures& h : outcome.holds) printRow(ctx, backtestTableRow(h));
    // The counts sentence goes to the error stream, so standard output holds only the table.
    ctx.err << backtestCountsSentence(outcome) << '\n';
}

Result<CompiledFormula> chosenFormula(Context& ctx, const ParsedArgs& args) {
    // An --expr text is checked with no parameter values against the book's references; otherwise
    // the book formula named by --formula is compiled with the --param values.
    if (auto text = args.option("expr")) {
        const FormulaReferences references = bookReferences(ctx.appDir);
        return checkedFormula(*text, {}, &references);
    }
    // Dereferencing is sound here because runBacktestCommand has already made sure exactly one of
    // --formula and --expr is given.
    return compiledBookFormula(ctx.appDir, *args.option("formula"), args.values("param"));
}

int runBacktestCommand(Context& ctx) {
    auto args = parseArgs(ctx, {"formula", "expr", "from", "to", "hold", "csv", "png", "param"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    // Equal has_value results mean both options or neither were given.
    if (args->option("formula").has_value() == args->option("expr").has_value())
        return usageError(ctx, "--formula 和 --expr 须给且只给一个");
    if (args->option("expr") && args->option("param")) return failure(ctx, kExpressionHasNoParameters);
    if (!args->option("from") || !args->option("to")) return usageError(ctx, "须给出 --from 和 --to 两个日期");
    const auto markets = parseMarkets(ctx, args->positional[0]);
    if (!markets) return kUsage;
    const auto from = parseBacktestDate(*args->option("from"));
    if (!from) return failure(ctx, from.error());
    const auto to = parseBacktestDate(*args->option("to"));
    if (!to) return failure(ctx, to.error());
    BacktestRequest request{*markets, *from, *to};
    // Without --hold the request keeps its own default hold list.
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
        // The CSV is opened before the run so a bad path fails early, and committed only after the
        // run succeeds.
        csv.emplace(*file, request.holds);
        if (auto s = csv->open(); !s) return failure(ctx, s.error());
    }
    // Without --csv the sink is empty-constructed.
    const BacktestHitSink sink =
        csv ? BacktestHitSink([&](const BacktestHit& h) { return csv->add(h); }) : BacktestHitSink();
    auto outcome = runBacktest(ctx.appDir, *formula, request, sink);
    if (!outcome) return failure(ctx, outcome.error());
    if (csv)
        if (auto s = csv->commit(); !s) return failure(ctx, s.error());
    if (auto png = args->option("png")) {
        // Rendering the picture needs the GUI application to exist first.
        ensureGuiApplication();
        // The picture always draws the first hold period's curves.
        const QImage picture = renderBacktestSurface(cumulativeMeans(outcome->days, 0), twips::kTwipsPerPixel);
        if (auto s = savePng(picture, *png); !s) return failure(ctx, s.error());
    }
    printSummary(ctx, *outcome);
    return kSuccess;
}

}  // namespace

std::vector<Command> backtestCommands() {
    return {
        {"backtest", false, runBacktestCommand, true},
    };
}

}  // namespace hf::cli
