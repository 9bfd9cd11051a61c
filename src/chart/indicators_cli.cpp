// The indicators command: the standard indicators of a stock, one row per day.
#include <cmath>
#include <cstdio>

#include "chart/chart_cli.h"
#include "chart/chart_session.h"
#include "formula/formula_library.h"
#include "formula/formula_lines.h"
#include "store/absent_values.h"

namespace hf::cli {
namespace {

// NaN marks a day without a value and prints as the store's absent text; every other value prints
// with three decimals.
std::string valueText(double v) {
    if (std::isnan(v)) return kAbsentText;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// indicators --formula: the stored formula's output lines, one column each.
int printFormulaLines(Context& ctx, Market market, const std::string& code, const std::string& name,
                      std::optional<long long> last) {
    // Looks up the named formula, checks its text, then computes its lines. The first step that
    // fails reports its error, and nothing is printed.
    auto stored = findFormulaText(ctx.appDir, name);
    if (!stored) return failure(ctx, stored.error());
    auto formula = checkedFormula(stored->text);
    if (!formula) return failure(ctx, formula.error());
    auto lines = formulaLinesOf(ctx.appDir, market, code, *formula);
    if (!lines) return failure(ctx, lines.error());
    const std::size_t days = lines->dates.size();
    // Keeps only the newest last days. When --last is absent or at least the day count, every day
    // prints; for example, 100 days with --last 30 print rows 70 to 99.
    const std::size_t from =
        last && static_cast<std::size_t>(*last) < days ? days - static_cast<std::size_t>(*last) : 0;
    ctx.out << "Date";
    for (const std::string& label : lines->labels) ctx.out << '\t' << cellText(label);
    ctx.out << '\n';
    for (std::size_t i = from; i < days; ++i) {
        ctx.out << lines->dates[i];
        // Each output line is indexed by the same day index as dates, one column per line in label
        // order.
        for (const Series& line : lines->values) ctx.out << '\t' << valueText(line[i]);
        ctx.out << '\n';
    }
    return kSuccess;
}

int runIndicators(Context& ctx) {
    // --last and --formula are read for their text; --adjusted is only tested for presence.
    auto args = parseArgs(ctx, {"last", "formula"}, {"adjusted"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return usageError(ctx, "indicators needs a market and a code");
    const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
    if (!stock) return kUsage;
    std::optional<long long> last;
    if (auto text = args->option("last")) {
        last = parseCount(*text);
        // An unparsable count and a count below 1 both give a usage error, so --last 0 is refused.
        if (!last || *last < 1) return usageError(ctx, "--last needs a number of days from 1");
    }
    if (auto name = args->option("formula")) {
        // Combining --formula with --adjusted is refused outright rather than silently ignored.
        if (args->options.contains("adjusted"))
            return usageError(ctx, "--formula always works on forward-adjusted prices; leave out --adjusted");
        return printFormulaLines(ctx, stock->market, stock->code, *name, last);
    }
    ChartSession session(ctx.appDir);
    // The adjusted choice is set on the session before the stock is shown.
    if (auto s = session.setAdjusted(args->options.contains("adjusted")); !s) return failure(ctx, s.error());
    auto shown = session.showStock(stock->market, stock->code);
    if (!shown) return failure(ctx, shown.error());
    // showStock yields an error on failure and false when there is no such stock; both end the
    // command with a failure.
    if (!*shown) return failure(ctx, "没有找到该股票");

    const IndicatorSet& s = session.indicators();
    const auto& days = session.history();
    const std::size_t from =
        last && static_cast<std::size_t>(*last) < days.size() ? days.size() - static_cast<std::size_t>(*last) : 0;
    // The 16 header columns follow the order of the 16 values in each row: four MAs, MACD's three
    // values, KDJ's three, three RSIs, then the Bollinger middle and bands.
    ctx.out << "Date\tMA5\tMA10\tMA20\tMA60\tDIF\tDEA\tMACD\tK\tD\tJ\tRSI6\tRSI12\tRSI24\tBOLL\tUB\tLB\n";
    for (std::size_t i = from; i < days.size(); ++i) {
        ctx.out << days[i].Date;
        for (double v : {s.ma[0][i], s.ma[1][i], s.ma[2][i], s.ma[3][i], s.macd.dif[i], s.macd.dea[i], s.macd.bar[i],
                         s.kdj.k[i], s.kdj.d[i], s.kdj.j[i], s.rsi[0][i], s.rsi[1][i], s.rsi[2][i], s.boll.mid[i],
                         s.boll.upper[i], s.boll.lower[i]})
            ctx.out << '\t' << valueText(v);
        ctx.out << '\n';
    }
    return kSuccess;
}

}  // namespace

// The entry pairs the indicators name and its usage text with runIndicators.
std::vector<Command> indicatorCommands() {
    return {
        {"indicators", "sh|sz|bj CODE [--last N] [--adjusted] [--formula NAME]",
         "print MA 5/10/20/60, MACD(12,26,9), KDJ(9,3,3), RSI 6/12/24 and BOLL(20,2) of a stock, one row per day "
         "(the newest N days; --adjusted on forward-adjusted prices); with --formula the output lines of a stored "
         "expression formula instead (on forward-adjusted prices)",
         false, runIndicators},
    };
}

}  // namespace hf::cli
