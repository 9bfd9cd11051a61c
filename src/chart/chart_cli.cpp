// The chart command: a picture of the chart screen for one stock.
#include "base/gbk.h"
#include "chart/chart_picture.h"
#include "chart/chart_session.h"
#include "chart/day_panel.h"
#include "chart/day_window.h"
#include "cli/cli_support.h"
#include "shell/picture_export.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf::cli {
namespace {

// The stock's name from the market's name table, or nothing.
std::string nameOf(const Store& store, Market market, const std::string& code) {
    // An unreadable name table is not an error here; the picture is simply drawn without a name.
    auto names = readNameTable(store.nameTablePath(market));
    if (!names) return {};
    for (const NameRecord& n : *names)
        if (n.code() == code) return firstCharacters(n.name(), 4);
    return {};
}

int runChart(Context& ctx) {
    // png and end are read below as texts, while screening is only tested for presence.
    auto args = parseArgs(ctx, {"png", "end"}, {"screening"});
    if (!args) return kUsage;
    if (args->positional.size() != 2) return usageError(ctx, "chart needs a market and a code");
    const auto market = parseMarket(ctx, args->positional[0]);
    if (!market) return kUsage;
    const auto png = args->option("png");
    if (!png || png->empty()) return usageError(ctx, "chart needs --png FILE");
    // The code is trimmed before it builds the day file path, so blanks around the argument do not
    // make it invalid.
    const std::string code(trimBlanks(args->positional[1]));

    const Store store(ctx.appDir);
    const auto path = store.dayFilePath(*market, code);
    // dayFilePath gives nothing for a code it cannot place, and that is reported as an invalid
    // code.
    if (!path) return failure(ctx, "股票代码 " + cellText(code) + " 无效");
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file) return failure(ctx, file.error());
    const std::int64_t count = file->count();
    if (count == 0) return failure(ctx, "股票 " + cellText(code) + " 没有日线数据");
    // By default the window ends at the newest record; --end counts records from 1, and values
    // outside 1 … count are usage errors.
    std::int64_t end = count;
    if (auto text = args->option("end")) {
        const auto n = parseCount(*text);
        if (!n || *n < 1 || *n > count)
            return usageError(ctx, "--end is a record number from 1 to " + std::to_string(count));
        end = *n;
    }
    // windowEndingAt decides the span, and readRange reads span.shown records starting at
    // span.first.
    const DaySpan span = windowEndingAt(end);
    auto days = file->readRange(span.first, span.shown);
    if (!days) return failure(ctx, days.error());

    // The GUI application must exist before fonts and images are made for the picture.
    ensureGuiApplication();
    ChartScreenContent content;
    content.name = QString::fromStdString(nameOf(store, *market, code));
    content.code = QString::fromStdString(firstCharacters(code, 6));
    // The day panel shows the last day of the window.
    content.texts = dayPanelTexts(days->back());
    // content.days is a span over the records read above, which stay alive until the picture is
    // saved.
    content.days = *days;
    content.screeningSide = args->options.contains("screening");
    if (auto s = savePng(renderChartScreen(content), *png); !s) return failure(ctx, s.error());
    // Output is a tab-separated header line and one row: the PNG path, the first and last record
    // of the window, and the number of days shown.
    ctx.out << "File\tFirst\tLast\tDays\n" << *png << '\t' << span.first << '\t' << span.last() << '\t' << span.shown << '\n';
    return kSuccess;
}

}  // namespace

std::vector<Command> chartCommands() {
    return {
        {"chart", "sh|sz CODE --png FILE [--end N] [--screening]",
         "draw the chart screen of a stock into a PNG (window ending at record N, default the newest; "
         "--screening shows the screening marks)",
         false, runChart},
    };
}

}  // namespace hf::cli
