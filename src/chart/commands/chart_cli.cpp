// The chart command: a picture of the chart screen for one stock, drawn through the chart
// session exactly as the screen shows it.
#include "chart/commands/chart_cli.h"

#include "chart/chart_session.h"
#include "chart/day_panel.h"
#include "chart/render/chart_picture.h"
#include "shell/render/picture_export.h"

namespace hf::cli {
namespace {

int runChart(Context& ctx) {
    auto args = parseArgs(ctx, {"png", "end", "pane", "lines", "pane-formula", "lines-formula", "period"},
                          {"screening", "adjusted"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return usageError(ctx, "chart needs a market and a code");
    const auto stock = parseStock(ctx, args->positional[0], args->positional[1]);
    if (!stock) return kUsage;
    const auto png = args->option("png");
    if (!png || png->empty()) return usageError(ctx, "chart needs --png FILE");
    ChartOptions options;
    if (auto pane = args->option("pane")) {
        options.pane = lowerPaneFromKey(*pane);
        if (lowerPaneKey(options.pane) != *pane) return usageError(ctx, "--pane is one of none, macd, kdj, rsi");
    }
    if (auto lines = args->option("lines")) {
        options.priceLines = priceLinesFromKey(*lines);
        if (priceLinesKey(options.priceLines) != *lines) return usageError(ctx, "--lines is one of focus, ma, boll");
    }
    if (auto name = args->option("pane-formula")) {
        if (args->option("pane")) return usageError(ctx, "--pane-formula takes the place of --pane");
        options.pane = LowerPane::Formula;
        options.paneFormula = *name;
    }
    if (auto name = args->option("lines-formula")) {
        if (args->option("lines")) return usageError(ctx, "--lines-formula takes the place of --lines");
        options.priceLines = PriceLines::Formula;
        options.priceFormula = *name;
    }

    ChartPeriod period = ChartPeriod::Day;
    if (auto text = args->option("period")) {
        const auto chosen = periodFromKey(*text);
        if (!chosen) return usageError(ctx, "--period is one of day, week, month");
        period = *chosen;
    }

    ChartSession session(ctx.appDir);
    if (auto s = session.setPeriod(period); !s) return failure(ctx, s.error());
    if (auto s = session.setIndicators(indicatorsDrawn(options)); !s) return failure(ctx, s.error());
    if (auto s = session.setFormulas(options.priceFormula, options.paneFormula); !s) return failure(ctx, s.error());
    if (auto s = session.setAdjusted(args->options.contains("adjusted")); !s) return failure(ctx, s.error());
    auto shown = session.showStock(stock->market, stock->code);
    if (!shown) return failure(ctx, shown.error());
    if (!*shown) return failure(ctx, "没有找到该股票");
    if (auto text = args->option("end")) {
        const auto n = parseCount(*text);
        if (!n || *n < 1 || *n > session.dayCount())
            return usageError(ctx, "--end is a record number from 1 to " + std::to_string(session.dayCount()));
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
    ctx.out << "File\tFirst\tLast\tDays\n"
            << *png << '\t' << session.windowStart() << '\t' << session.windowStart() + session.shownDays() - 1 << '\t'
            << session.shownDays() << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> chartCommands() {
    std::vector<Command> all = {
        {"chart",
         "sh|sz|bj CODE --png FILE [--end N] [--screening] [--adjusted] [--pane macd|kdj|rsi|--pane-formula NAME] "
         "[--lines ma|boll|--lines-formula NAME] [--period day|week|month]",
         "draw the chart screen of a stock into a PNG (window ending at record N, default the newest; "
         "--screening shows the screening marks, --adjusted the forward-adjusted prices; --pane-formula draws the "
         "output lines of a formula of the formula book in the lower pane, --lines-formula over the candles, "
         "with their values on the newest day shown; --period week or month draws weekly or monthly bars, --end "
         "then counting bars)",
         false, runChart},
    };
    for (auto part : {indicatorCommands, eventCommands, jumpCommands}) {
        auto commands = part();
        all.insert(all.end(), commands.begin(), commands.end());
    }
    return all;
}

}  // namespace hf::cli
