// The indicators command: the standard indicators of a stock, one row per day.
#include <cmath>
#include <cstdio>
#include <span>

#include "chart/chart_session.h"
#include "chart/commands/chart_cli.h"
#include "formula/formula_library.h"
#include "formula/formula_lines.h"
#include "store/absent_values.h"

namespace hf::cli {
namespace {

// NaN prints as kAbsentText, and every other value with three decimals.
std::string valueText(double v) {
    if (std::isnan(v)) return kAbsentText;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// indicators --formula: the stored formula's output lines, one column each.
int printFormulaLines(Context& ctx, Market market, const std::string& code, const std::string& name,
                      std::span<const std::string> values, std::optional<long long> last) {
    // The book formula is compiled with the --param values, then its lines are computed over the
    // stock's days. Each row is a date followed by one column per label.
    auto formula = compiledBookFormula(ctx.appDir, name, values);
    if (!formula) return failure(ctx, formula.error());
    auto lines = formulaLinesOf(ctx.appDir, market, code, *formula);
    if (!lines) return failure(ctx, lines.error());
    const std::size_t days = lines->dates.size();
    // --last n keeps the last n rows: with 250 days and --last 20, printing starts at index 230.
    // An n at or above the day count prints every day. The other two printers use the same rule.
    const std::size_t from =
        last && static_cast<std::size_t>(*last) < days ? days - static_cast<std::size_t>(*last) : 0;
    ctx.out << "Date";
    for (const std::string& label : lines->labels) ctx.out << '\t' << cellText(label);
    ctx.out << '\n';
    for (std::size_t i = from; i < days; ++i) {
        ctx.out << lines->dates[i];
        // Every line is indexed by the date's row, so each Series must hold one value per date.
        for (const Series& line : lines->values) ctx.out << '\t' << valueText(line[i]);
        ctx.out << '\n';
    }
    return kSuccess;
}

// indicators --formula --period week|month: the formula over the period's bars, built from the
// forward-adjusted days as a formula always reads them.
int printPeriodFormulaLines(Context& ctx, Market market, const std::string& code, const std::string& name,
                            ChartPeriod period, std::optional<long long> last) {
    // The session has no built-in indicators, the named formula on the price side, and adjusted
    // prices at the given period. Rows are the session's bars, and values come from its price
    // formula, one per bar.
    ChartSession session(ctx.appDir);
    if (auto s = session.setIndicators({}); !s) return failure(ctx, s.error());
    if (auto s = session.setFormulas(name, {}); !s) return failure(ctx, s.error());
    if (auto s = session.setAdjusted(true); !s) return failure(ctx, s.error());
    if (auto s = session.setPeriod(period); !s) return failure(ctx, s.error());
    auto shown = session.showStock(market, code);
    if (!shown) return failure(ctx, shown.error());
    if (!*shown) return failure(ctx, "没有找到该股票");
    const auto& bars = session.history();
    const ChartFormula& lines = session.priceFormula();
    const std::size_t from =
        last && static_cast<std::size_t>(*last) < bars.size() ? bars.size() - static_cast<std::size_t>(*last) : 0;
    ctx.out << "Date";
    for (const std::string& label : lines.labels) ctx.out << '\t' << cellText(label);
    ctx.out << '\n';
    for (std::size_t i = from; i < bars.size(); ++i) {
        ctx.out << bars[i].Date;
        for (const Series& line : lines.values) ctx.out << '\t' << valueText(line[i]);
        ctx.out << '\n';
    }
    return kSuccess;
}

// There are three routes. --formula on days goes to printFormulaLines, --formula with week or
// month to printPeriodFormulaLines, and no formula prints the built-in indicator table.
int runIndicators(Context& ctx) {
    auto args = parseArgs(ctx, {"last", "formula", "period", "param"}, {"adjusted"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return wrongArguments(ctx);
    const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
    if (!stock) return kUsage;
    std::optional<long long> last;
    if (auto text = args->option("last")) {
        last = parseCount(*text);
        if (!last || *last < 1) return usageError(ctx, "--last 须是不小于 1 的天数");
    }
    ChartPeriod period = ChartPeriod::Day;
    if (auto text = args->option("period")) {
        const auto chosen = periodFromKey(*text);
        if (!chosen) return usageError(ctx, "--period 须是 day、week 或 month");
        period = *chosen;
    }
    if (auto name = args->option("formula")) {
        // Under --formula, --adjusted is refused because a formula reads forward-adjusted prices
        // anyway, and --param is refused with a week or month period.
        if (args->options.contains("adjusted"))
            return usageError(ctx, "--formula 总是按前复权价格计算，不必再加 --adjusted");
        if (period != ChartPeriod::Day && args->option("param"))
            return usageError(ctx, "--param 只能用于日线，不能与 --period 同用");
        if (period != ChartPeriod::Day)
            return printPeriodFormulaLines(ctx, stock->market, stock->code, *name, period, last);
        return printFormulaLines(ctx, stock->market, stock->code, *name, args->values("param"), last);
    }
    // --param only sets a formula's parameters, so without --formula it is a usage error.
    if (args->option("param")) return usageError(ctx, "--param 设定的是 --formula 所给公式的参数，须与 --formula 同用");
    ChartSession session(ctx.appDir);
    if (auto s = session.setAdjusted(args->options.contains("adjusted")); !s) return failure(ctx, s.error());
    if (auto s = session.setPeriod(period); !s) return failure(ctx, s.error());
    auto shown = session.showStock(stock->market, stock->code);
    if (!shown) return failure(ctx, shown.error());
    if (!*shown) return failure(ctx, "没有找到该股票");

    // Each indicator series is indexed by the same i as the history, one value per day.
    const IndicatorSet& s = session.indicators();
    const auto& days = session.history();
    const std::size_t from =
        last && static_cast<std::size_t>(*last) < days.size() ? days.size() - static_cast<std::size_t>(*last) : 0;
    // The header follows the value list below: four MAs, MACD's dif, dea and bar, K, D and J,
    // three RSIs, then the BOLL mid, upper and lower bands.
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

std::vector<Command> indicatorCommands() {
    return {
        {"indicators", false, runIndicators},
    };
}

}  // namespace hf::cli
