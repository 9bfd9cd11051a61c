// Switching a stock of 8,000 trading days between daily, weekly and monthly bars: each switch
// gathers the bars from the days held, computes the indicators over them, fills the panel texts
// and draws the chart area. Timed against showing the stock in the daily view (read the whole
// day file, compute, fill, draw). Two passes in one run: the classic chart and the chart with
// the MA lines and the MACD pane.
// Usage: period_bench [DAYS [ROUNDS]] (default 8000 days, 30 rounds).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "chart/chart_session.h"
#include "chart/render/chart_painter.h"
#include "shell/render/picture_export.h"
#include "store/name_record.h"
#include "store/store.h"
#include "synthetic_store.h"

using namespace hf;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Fills the panel and draws the window as the screen does after every change; returns a value
// that depends on both, so nothing is optimised away.
std::size_t showOnScreen(const ChartSession& session, const ChartOptions& options) {
    const PanelTexts texts = selectedPanelTexts(session);
    ChartFrame frame;
    frame.days = session.dayWindow();
    frame.width = session.width();
    frame.options = options;
    frame.series = windowSeries(session.indicators(), DaySpan{session.windowStart(), session.shownDays()});
    const QImage picture = renderChartArea(frame, 1.0);
    return texts[4].size() + static_cast<std::size_t>(picture.pixel(100, 100) & 0xFF);
}

struct Timing {
    const char* what;
    std::vector<double> ms;
    double mean() const {
        double sum = 0;
        for (double m : ms) sum += m;
        return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

template <typename F>
bool timed(Timing& t, F&& step) {
    const auto s0 = Clock::now();
    if (!step()) return false;
    t.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int days = argc > 1 ? std::atoi(argv[1]) : 8000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 30;
    ensureGuiApplication();
    const fs::path root = fs::temp_directory_path() / ("hefeng-period-bench-" + std::to_string(::getpid()));
    bench::makeSyntheticMarket(root, Market::Shanghai, 1, days, days, 7);
    auto names = readNameTable(Store(root).nameTablePath(Market::Shanghai));
    if (!names || names->empty()) return 1;
    const std::string code = names->front().code();

    std::printf("chart\tdays\trounds\tstep\tmean_ms\tworst_ms\tratio_to_daily_view\tchecksum\n");
    for (const bool indicators : {false, true}) {
        ChartOptions options;
        if (indicators) {
            options.priceLines = PriceLines::MovingAverages;
            options.pane = LowerPane::Macd;
        }
        std::size_t checksum = 0;
        Timing show{"daily_view"}, week{"day_to_week"}, month{"week_to_month"}, back{"month_to_day"};
        for (int r = 0; r < rounds; ++r) {
            ChartSession session(root);
            if (!session.setIndicators(indicatorsDrawn(options))) return 1;
            const auto to = [&](ChartPeriod p) {
                return [&session, &options, &checksum, p] {
                    if (!session.setPeriod(p)) return false;
                    checksum += showOnScreen(session, options);
                    return true;
                };
            };
            const bool ok = timed(show,
                                  [&] {
                                      auto shown = session.showStock(Market::Shanghai, code);
                                      if (!shown || !*shown) return false;
                                      checksum += showOnScreen(session, options);
                                      return true;
                                  }) &&
                            timed(week, to(ChartPeriod::Week)) && timed(month, to(ChartPeriod::Month)) &&
                            timed(back, to(ChartPeriod::Day));
            if (!ok) return 1;
        }
        const double daily = show.mean();
        for (const Timing* t : {&show, &week, &month, &back})
            std::printf("%s\t%d\t%d\t%s\t%.3f\t%.3f\t%.2f\t%zu\n", indicators ? "ma+macd" : "classic", days, rounds,
                        t->what, t->mean(), t->worst(), daily > 0 ? t->mean() / daily : 0.0, checksum);
    }
    fs::remove_all(root);
    return 0;
}
