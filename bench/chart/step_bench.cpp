// Next-stock steps of the chart: load the stock, fill the panel texts, draw the chart area. Three
// passes in one run: the classic chart (the newest 60 days read), the chart with the MA lines
// and the MACD pane (the whole day file read once, those indicators computed over it), and the
// adjusted classic chart over a 10转5 of every stock 30 days back (the whole file read, adjusted,
// the levels after the event derived again).
// Usage: step_bench [STOCKS [DAYS]] (default 5000 stocks, 1000 days).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "chart/chart_session.h"
#include "chart/day_panel.h"
#include "chart/render/chart_painter.h"
#include "query/market_lists.h"
#include "shell/render/picture_export.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "synthetic_store.h"

using namespace hf;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int stocks = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int days = argc > 2 ? std::atoi(argv[2]) : 1000;
    ensureGuiApplication();
    const fs::path root = fs::temp_directory_path() / ("hefeng-chart-bench-" + std::to_string(::getpid()));
    bench::makeSyntheticMarket(root, Market::Shanghai, stocks, days, 60, 11);
    const Store store(root);
    auto list = buildMarketList(store, Market::Shanghai, ListOrder::NameTable);
    if (!list || !writeResultListOf(store, *list)) return 1;
    std::vector<ExRightsEvent> events;
    for (const auto& stock : *list) {
        const std::string code = stock.codeText();
        auto file = DayFile::open(*store.dayFilePath(Market::Shanghai, code), RecordFile::Access::ReadOnly);
        if (!file || file->count() < 30) continue;
        events.push_back({code, *file->dateOf(file->count() - 29), 0, 0, 5, 0, 0});
    }
    if (!writeEvents(store, Market::Shanghai, events)) return 1;

    std::printf("chart\tstocks\tdays\tsteps\tmean_ms\tp99_ms\tworst_ms\tchecksum\n");
    enum class Pass { Classic, Indicators, Adjusted };
    for (const Pass pass : {Pass::Classic, Pass::Indicators, Pass::Adjusted}) {
        ChartOptions options;
        if (pass == Pass::Indicators) {
            options.priceLines = PriceLines::MovingAverages;
            options.pane = LowerPane::Macd;
        }
        ChartSession session(root);
        if (!session.setIndicators(indicatorsDrawn(options)) || !session.setAdjusted(pass == Pass::Adjusted) ||
            !session.open())
            return 1;
        std::size_t checksum = 0;
        double worst = 0;
        std::vector<double> times;
        const auto t0 = Clock::now();
        int steps = 0;
        for (; steps < stocks - 1; ++steps) {
            const auto s0 = Clock::now();
            if (!session.next()) return 1;
            const PanelTexts texts = dayPanelTexts(*session.selected());
            ChartFrame frame;
            frame.days = session.dayWindow();
            frame.width = session.width();
            frame.options = options;
            frame.series = windowSeries(session.indicators(), DaySpan{session.windowStart(), session.shownDays()});
            const QImage picture = renderChartArea(frame, 1.0);
            checksum += texts[4].size() + static_cast<std::size_t>(picture.pixel(100, 100) & 0xFF);
            // The first step also pays for the painter's one-time set-up.
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();
            if (steps > 0) worst = std::max(worst, ms);
            times.push_back(ms);
        }
        const double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::sort(times.begin(), times.end());
        const double p99 = times.empty() ? 0 : times[times.size() * 99 / 100];
        std::printf("%s\t%d\t%d\t%d\t%.3f\t%.3f\t%.3f\t%zu\n",
                    pass == Pass::Classic      ? "classic"
                    : pass == Pass::Indicators ? "ma+macd"
                                               : "adjusted",
                    stocks, days, steps, total / steps, p99, worst, checksum);
    }
    fs::remove_all(root);
    return 0;
}
