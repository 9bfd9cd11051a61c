// Commands of conditional screening: formulas, screen.
#include <sstream>

#include "base/gbk.h"
#include "base/numbers.h"
#include "cli/cli_support.h"
#include "query/condition_eval.h"
#include "query/formula_record.h"
#include "query/list_export.h"
#include "query/screening_run.h"
#include "store/store.h"

namespace hf::cli {
namespace {

// The formula file, with a warning on stderr when it is damaged.
std::optional<FormulaFileContents> loadFormulas(Context& ctx) {
    const Store store(ctx.appDir);
    const auto path = store.appFilePath(kFormulaFileName);
    if (!std::filesystem::exists(path)) return FormulaFileContents{};
    auto contents = loadFormulaFile(path);
    if (!contents) {
        failure(ctx, contents.error().message);
        return std::nullopt;
    }
    // A damaged tail or an overlong file is only warned about on stderr; the records that were
    // read are still returned and used.
    if (contents->partialTail)
        ctx.err << "warning: the length of " << path.string() << " is not a multiple of 743; the partial record at its end is ignored\n";
    if (contents->tooMany)
        ctx.err << "warning: " << path.string() << " holds " << contents->wholeRecords
                << " formulas; only the first 255 are used\n";
    return std::move(*contents);
}

// Prints one tab-separated row per formula. Numbers are counted from 1 in file order, which is the
// same numbering that `screen --number K` accepts.
int runFormulas(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return usageError(ctx, "formulas takes no arguments");
    const auto contents = loadFormulas(ctx);
    if (!contents) return kFailure;
    ctx.out << "Number\tName\tConditions\n";
    std::int64_t number = 0;
    for (const FormulaRecord& r : contents->records) {
        std::string words;
        // The switched-on conditions are joined with "; ". A formula with none of them shows the
        // placeholder text instead of an empty column.
        for (const std::string& w : describeFormula(FormulaInputs::fromRecord(r)))
            words += (words.empty() ? "" : "; ") + w;
        ctx.out << ++number << '\t' << r.nameText() << '\t' << (words.empty() ? "(无条件)" : words) << '\n';
    }
    return kSuccess;
}

int runScreen(Context& ctx) {
    auto args = parseArgs(ctx, {"formula", "number", "window", "csv"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return usageError(ctx, "screen needs a market: sh or sz");
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    const auto name = args->option("formula");
    const auto numberText = args->option("number");
    // Exactly one way of choosing the formula is allowed: giving both options or neither is a
    // usage error.
    if (name.has_value() == numberText.has_value()) return usageError(ctx, "give either --formula NAME or --number K");

    const auto contents = loadFormulas(ctx);
    if (!contents) return kFailure;
    const FormulaRecord* chosen = nullptr;
    if (numberText) {
        // Zero, negative or non-numeric numbers are usage errors. A number past the end is a plain
        // failure. For example, with 3 formulas `--number 3` takes records[2` and `--number 4`
        // fails.
        const auto k = parseCount(*numberText);
        if (!k || *k < 1) return usageError(ctx, "--number needs a formula number from 1");
        if (*k > static_cast<long long>(contents->records.size()))
            return failure(ctx, "no formula number " + *numberText);
        chosen = &contents->records[static_cast<std::size_t>(*k - 1)];
    } else {
        // Only the given name is trimmed before the comparison, and the first formula with that
        // name wins when names repeat.
        for (const FormulaRecord& r : contents->records)
            if (r.nameText() == trimBlanks(*name)) {
                chosen = &r;
                break;
            }
        if (!chosen) return failure(ctx, "no formula named " + *name);
    }

    // As on the screen after selecting the formula: Text3 follows from the day counts unless given.
    const FormulaInputs inputs = FormulaInputs::fromRecord(*chosen);
    // The default window comes from the formula's day counts. A valid --window replaces it with
    // its leading number, and the plan below then judges that value.
    double text3 = static_cast<double>(text3ForFormula(inputs.numbers));
    if (auto w = args->option("window")) {
        if (!isNumber(*w)) return usageError(ctx, "--window needs a number of days");
        text3 = leadingNumber(*w);
    }
    auto plan = planRun(inputs, text3);
    if (!plan) return failure(ctx, plan.error().message);
    // The run marks the hit days in the market's day files and writes the result list. This
    // happens before anything is printed, so a failure here leaves stdout empty.
    auto outcome = runScreening(ctx.appDir, *market, plan->settings, plan->window.n);
    if (!outcome) return failure(ctx, outcome.error().message);

    // The CSV export happens before the table is printed, and its failure ends the command with no
    // table on stdout. Only each stock's list entry is exported, not its hit dates.
    if (auto csv = args->option("csv")) {
        std::vector<ResultRecord> records;
        for (const ScreenedStock& s : outcome->listed) records.push_back(s.entry);
        if (auto s = exportListCsv(Store(ctx.appDir), records, *csv); !s) return failure(ctx, s.error().message);
    }
    ctx.out << "Code\tName\tHitDates\n";
    for (const ScreenedStock& s : outcome->listed) {
        std::string dates;
        // Hit dates are the integer Date fields of the marked records, joined with commas.
        for (std::int32_t d : s.dates) dates += (dates.empty() ? "" : ",") + std::to_string(d);
        ctx.out << s.entry.codeText() << '\t' << s.entry.nameText() << '\t' << dates << '\n';
    }
    // The totals go to stderr so that stdout carries only the table.
    ctx.err << outcome->listed.size() << " of " << outcome->stocks << " stocks listed, window " << plan->window.n
            << " days\n";
    return kSuccess;
}

}  // namespace

std::vector<Command> screeningCommands() {
    return {
        {"formulas", "", "list the stored screening formulas with their switched-on conditions", false, runFormulas},
        {"screen", "sh|sz --formula NAME|--number K [--window N] [--csv FILE]",
         "run a stored formula over a market: marks the hit days, writes the result list, prints the listed stocks",
         true, runScreen},
    };
}

}  // namespace hf::cli
