// Commands of conditional screening: formulas, formulas delete, screen.
#include <sstream>

#include "base/numbers.h"
#include "commands/cli_support.h"
#include "formula/formula_library.h"
#include "query/condition_eval.h"
#include "query/formula_book.h"
#include "query/formula_codec.h"
#include "query/formula_screening.h"
#include "query/list_export.h"
#include "query/screening_run.h"
#include "query/signal_formula.h"

namespace hf::cli {
namespace {

// Prints each refusal as the screen shows it: its message.
int refused(Context& ctx, const Error& e) {
    // eachRefusal splits the error into its refusals, each printed on its own stderr line, and the
    // command then fails.
    for (const Error& r : eachRefusal(e)) ctx.err << "hefeng-cli: " << r.message() << '\n';
    return kFailure;
}

// The formula file read only; its damage reported on stderr in the words of the screen.
std::optional<FormulaBook> loadFormulas(Context& ctx) {
    // A book that cannot be opened is reported and yields nullopt; warnings are printed, but the
    // book is still used.
    auto book = openFormulaBook(ctx.appDir, FormulaFileOpen::ReadOnly);
    if (!book) {
        refused(ctx, book.error());
        return std::nullopt;
    }
    for (const Error& w : book->warnings) ctx.err << "hefeng-cli: " << w.message() << '\n';
    return std::move(*book);
}

// Decides which path screen takes; an unreadable file counts as not holding the name.
bool isFixedConditionFormula(const std::filesystem::path& appDir, const std::string& name) {
    auto book = openFormulaBook(appDir, FormulaFileOpen::ReadOnly);
    return book && findFormula(*book, name);
}

int runFormulas(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    if (!args->positional.empty()) return wrongArguments(ctx);
    const auto contents = loadFormulas(ctx);
    if (!contents) return kFailure;
    ctx.out << "Number\tName\tConditions\n";
    std::int64_t number = 0;
    for (const FormulaRecord& r : contents->records) {
        std::string words;
        // The conditions' descriptions are joined with semicolons, and a formula with no
        // conditions shows a fixed placeholder instead.
        for (const std::string& w : describeFormula(formulaFromRecord(r))) words += (words.empty() ? "" : "; ") + w;
        ctx.out << ++number << '\t' << r.nameText() << '\t' << (words.empty() ? "(无条件)" : words) << '\n';
    }
    return kSuccess;
}

int runDelete(Context& ctx) {
    auto args = parseArgs(ctx, {});
    if (!args) return kUsage;
    // The typed 1-based number, from 1 to kMaxFormulas, becomes the 0-based index that
    // deleteFormula takes, so 1 deletes the first formula.
    const auto k = args->positional.size() == 1 ? parseCount(args->positional[0]) : std::nullopt;
    if (!k || *k < 1 || *k > kMaxFormulas) return usageError(ctx, "公式序号须是 1 到 255 的整数");
    auto deleted = deleteFormula(ctx.appDir, static_cast<int>(*k - 1));
    if (!deleted) return refused(ctx, deleted.error());
    return kSuccess;
}

// The listed stocks with their hit dates on stdout, the count on stderr.
void printOutcome(Context& ctx, const ScreeningOutcome& outcome, long long window) {
    ctx.out << "Code\tName\tHitDates\n";
    // Each listed stock's name is shown through the store's full names.
    const FullNames fullNames = fullNamesOrNone(Store(ctx.appDir));
    for (const ScreenedStock& s : outcome.listed) {
        std::string dates;
        for (std::int32_t d : s.dates) dates += (dates.empty() ? "" : ",") + std::to_string(d);
        ctx.out << s.entry.codeText() << '\t' << shownName(fullNames, s.entry) << '\t' << dates << '\n';
    }
    // The count line goes to stderr, so stdout holds only the table.
    ctx.err << outcome.stocks << "只股票，入选" << outcome.listed.size() << "只，窗口" << window << "天\n";
}

// Without --csv nothing is exported. An export failure returns before anything is printed, because
// both callers export first.
int exportCsv(Context& ctx, const ParsedArgs& args, const ScreeningOutcome& outcome) {
    if (auto csv = args.option("csv")) {
        std::vector<ResultRecord> records;
        for (const ScreenedStock& s : outcome.listed) records.push_back(s.entry);
        if (auto s = exportListCsv(Store(ctx.appDir), records, *csv); !s) return failure(ctx, s.error());
    }
    return kSuccess;
}

// screen --expr, or --formula naming a formula of the book: the formula over the window (1 day
// unless given), a book formula's parameters set by --param.
int runExpressionScreen(Context& ctx, const ParsedArgs& args, Market market) {
    // The window defaults to one day, and a given window must be a whole count of at least 1.
    long long window = 1;
    if (auto w = args.option("window")) {
        const auto n = parseCount(*w);
        if (!n || *n < 1) return usageError(ctx, "--window 须是不小于 1 的天数");
        window = *n;
    }
    const FormulaReferences references = bookReferences(ctx.appDir);
    // --expr text is checked with the book's formulas available as references; otherwise the named
    // book formula is compiled with its --param values.
    auto formula = args.option("expr") ? checkedFormula(*args.option("expr"), {}, &references)
                                       : compiledBookFormula(ctx.appDir, *args.option("formula"), args.values("param"));
    if (!formula) return failure(ctx, formula.error());
    auto outcome = runExpressionScreening(ctx.appDir, market, *formula, window);
    if (!outcome) return failure(ctx, outcome.error());
    if (const int s = exportCsv(ctx, args, *outcome); s != kSuccess) return s;
    printOutcome(ctx, *outcome, window);
    return kSuccess;
}

int runScreen(Context& ctx) {
    auto args = parseArgs(ctx, {"formula", "number", "window", "csv", "expr", "param"});
    if (!args) return kUsage;
    if (args->positional.size() != 1) return wrongArguments(ctx);
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    const auto name = args->option("formula");
    const auto numberText = args->option("number");
    // Exactly one of --formula, --number and --expr must be given.
    const int given = name.has_value() + numberText.has_value() + args->option("expr").has_value();
    if (given != 1) return usageError(ctx, "--formula、--number 和 --expr 须给且只给一个");
    // An expression takes no parameters, so --param together with --expr is refused.
    if (args->option("expr") && args->option("param")) return failure(ctx, kExpressionHasNoParameters);
    if (args->option("expr")) return runExpressionScreen(ctx, *args, *market);
    // A name the fixed-condition formula file lacks (or a file that cannot be read) is looked
    // up in the formula book.
    if (name && !isFixedConditionFormula(ctx.appDir, *name) && findFormulaText(ctx.appDir, *name))
        return runExpressionScreen(ctx, *args, *market);

    // From here on the formula is a fixed-condition one, chosen by its 1-based number or by its
    // name.
    const auto book = loadFormulas(ctx);
    if (!book) return kFailure;
    std::optional<Result<FormulaRecord>> chosen;
    if (numberText) {
        const auto k = parseCount(*numberText);
        if (!k || *k < 1) return usageError(ctx, "--number 须是不小于 1 的公式序号");
        chosen = findFormula(*book, static_cast<std::int64_t>(*k));
    } else {
        chosen = findFormula(*book, *name);
    }
    if (!*chosen) return refused(ctx, chosen->error());
    // --param is refused only after the formula is found, so an unknown formula reports its own
    // refusal first.
    if (args->option("param")) return failure(ctx, "固定条件公式没有参数，--param只能用于公式库中的公式");

    // As on the screen after selecting the formula: the window kept with it (a formula that
    // keeps none: its largest day count), unless given.
    Formula formula = formulaFromRecord(**chosen);
    // A given window replaces the one kept with the formula. Here it is only checked to be a
    // number, unlike the whole-count check on the expression path.
    if (auto w = args->option("window")) {
        if (!isNumber(*w)) return usageError(ctx, "--window 须是天数");
        formula.searchWindow = leadingNumber(*w);
    }
    auto plan = planRun(formula);
    if (!plan) return refused(ctx, plan.error());
    // The window the plan settled on is the one both run and reported.
    auto outcome = runScreening(ctx.appDir, *market, plan->settings, plan->window.n);
    // A run error is wrapped as the formula's run-failed refusal and carries the error's message.
    if (!outcome) return refused(ctx, formulaRefusal(FormulaMessage::RunFailed, {outcome.error().message()}));
    if (const int s = exportCsv(ctx, *args, *outcome); s != kSuccess) return s;
    printOutcome(ctx, *outcome, plan->window.n);
    return kSuccess;
}

// signal-formula [--book] NAME | --none | (nothing: the current choice)
int runSignalFormula(Context& ctx) {
    auto args = parseArgs(ctx, {}, {"none", "book"});
    if (!args) return kUsage;
    // --none clears the choice and takes neither a name nor --book; --book needs a name; more than
    // one name is refused.
    const bool none = args->options.contains("none");
    const bool book = args->options.contains("book");
    if (args->positional.size() > 1 || (none && (!args->positional.empty() || book)) ||
        (book && args->positional.empty()))
        return wrongArguments(ctx);
    // With no name and no --none, the current choice is printed, along with its kind when a
    // formula is chosen.
    if (!none && args->positional.empty()) {
        auto chosen = chosenSignalFormula(ctx.appDir);
        if (!chosen) return refused(ctx, chosen.error());
        ctx.out << "SignalFormula\t" << (*chosen ? (*chosen)->name : std::string()) << '\n';
        if (*chosen) ctx.out << "Kind\t" << signalKindKey((*chosen)->kind) << '\n';
        return kSuccess;
    }
    std::optional<SignalFormulaKind> kind;
    // --book makes the name be taken as an expression formula of the book; without it the kind is
    // left unset for chooseSignalFormula.
    if (book) kind = SignalFormulaKind::Expression;
    auto choice =
        chooseSignalFormula(ctx.appDir, none ? std::string_view() : std::string_view(args->positional[0]), {}, kind);
    if (!choice) return refused(ctx, choice.error());
    ctx.out << "SignalFormula\t" << choice->name << '\n';
    if (!none) ctx.out << "Kind\t" << signalKindKey(choice->kind) << '\n';
    ctx.out << "Stocks\t" << choice->stocks << "\nRewrittenFiles\t" << choice->rewritten << "\nSignalDays\t"
            << choice->flaggedDays << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> screeningCommands() {
    return {
        {"formulas", false, runFormulas},
        {"formulas delete", true, runDelete, true},
        {"screen", true, runScreen, true},
        {"signal-formula", true, runSignalFormula},
    };
}

}  // namespace hf::cli
