// The chart command: a picture of the chart screen for one stock, drawn through the chart
// session exactly as the screen shows it.
#include "chart/commands/chart_cli.h"

#include "chart/chart_session.h"
#include "chart/day_panel.h"
#include "chart/render/chart_picture.h"
#include "shell/render/picture_export.h"

namespace hf::cli {
namespace {

// Every failure returns early with a usage or failure code. On success it writes the PNG and
// prints one tab-separated row: the file, the window's first and last record numbers and its day
// count.
int runChart(Context& ctx) {
    auto args = parseArgs(ctx, {"png", "end", "pane", "lines", "pane-formula", "lines-formula", "period"},
                          {"screening", "adjusted"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return wrongArguments(ctx);
    const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
    if (!stock) return kUsage;
    const auto png = args->option("png");
    if (!png || png->empty()) return usageError(ctx, "须用 --png 给出图片文件");
    ChartOptions options;
    if (auto pane = args->option("pane")) {
        options.pane = lowerPaneFromKey(*pane);
        // The key is read back and compared, so only an exact key passes. "formula" or "MACD"
        // reads as None, whose key "none" differs, so it is rejected.
        if (lowerPaneKey(options.pane) != *pane) return usageError(ctx, "--pane 须是 none、macd、kdj 或 rsi");
    }
    if (auto lines = args->option("lines")) {
        options.priceLines = priceLinesFromKey(*lines);
        if (priceLinesKey(options.priceLines) != *lines) return usageError(ctx, "--lines 须是 focus、ma 或 boll");
    }
    if (auto name = args->option("pane-formula")) {
        // A formula option replaces its built-in counterpart, and giving both is an error. The
        // built-in option has already been parsed by this point.
        if (args->option("pane")) return usageError(ctx, "--pane-formula 和 --pane 只能选一");
        options.pane = LowerPane::Formula;
        options.paneFormula = *name;
    }
    if (auto name = args->option("lines-formula")) {
        if (args->option("lines")) return usageError(ctx, "--lines-formula 和 --lines 只能选一");
        options.priceLines = PriceLines::Formula;
        options.priceFormula = *name;
    }

    ChartPeriod period = ChartPeriod::Day;
    if (auto text = args->option("period")) {
        const auto chosen = periodFromKey(*text);
        if (!chosen) return usageError(ctx, "--period 须是 day、week 或 month");
        period = *chosen;
    }

    ChartSession session(ctx.appDir);
    if (auto s = session.setPeriod(period); !s) return failure(ctx, s.error());
    // The session is asked only for the built-in indicators these options draw. All settings are
    // made before showStock.
    if (auto s = session.setIndicators(indicatorsDrawn(options)); !s) return failure(ctx, s.error());
    if (auto s = session.setFormulas(options.priceFormula, options.paneFormula); !s) return failure(ctx, s.error());
    if (auto s = session.setAdjusted(args->options.contains("adjusted")); !s) return failure(ctx, s.error());
    auto shown = session.showStock(stock->market, stock->code);
    if (!shown) return failure(ctx, shown.error());
    // showStock separates a failure (an error) from a stock that is not there (false).
    if (!*shown) return failure(ctx, "没有找到该股票");
    if (auto text = args->option("end")) {
        const auto n = parseCount(*text);
        // --end is a 1-based record number from 1 to dayCount. Without it, the window is whatever
        // the session chose when it showed the stock.
        if (!n || *n < 1 || *n > session.dayCount())
            return usageError(ctx, "--end 须是 1 到 " + std::to_string(session.dayCount()) + " 的记录序号");
        if (auto s = session.showWindowEndingAt(*n); !s) return failure(ctx, s.error());
    }

    ensureGuiApplication();
    ChartScreenContent content;
    content.name = QString::fromStdString(session.nameText());
    content.code = QString::fromStdString(session.codeText());
    content.texts = selectedPanelTexts(session);
    content.notice = QString::fromStdString(dayPanelNotice(*session.selected()));
    ChartFrame frame;
    frame.days = session.dayWindow();
    frame.width = session.width();
    frame.screeningSide = args->options.contains("screening");
    frame.options = options;
    // One span cuts the indicators and both formulas, so each series lines up with frame.days.
    const DaySpan span{session.windowStart(), session.shownDays()};
    frame.series = windowSeries(session.indicators(), span);
    frame.series.priceFormula = formulaWindow(session.priceFormula(), span);
    frame.series.paneFormula = formulaWindow(session.paneFormula(), span);
    frame.selected = session.selectedDay();
    frame.priceDecimals = session.priceDecimals();
    content.frame = frame;
    content.adjusted = session.adjusted();
    content.period = session.period();
    if (auto s = savePng(renderChartScreen(content), *png); !s) return failure(ctx, s.error());
    // The last record is start + shown - 1: a start of 41 with 60 days shown gives 100.
    ctx.out << "File\tFirst\tLast\tDays\n"
            << *png << '\t' << session.windowStart() << '\t' << session.windowStart() + session.shownDays() - 1 << '\t'
            << session.shownDays() << '\n';
    return kSuccess;
}

}  // namespace

// The chart command comes first, then the indicator, event, jump and watch commands in that order.
std::vector<Command> chartCommands() {
    std::vector<Command> all = {
        {"chart", false, runChart},
    };
    for (auto part : {indicatorCommands, eventCommands, jumpCommands, watchCommands}) {
        auto commands = part();
        all.insert(all.end(), commands.begin(), commands.end());
    }
    return all;
}

}  // namespace hf::cli
