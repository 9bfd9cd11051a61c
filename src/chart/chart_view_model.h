#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chart/day_window.h"
#include "indicators/indicator_set.h"
#include "store/day_record.h"

namespace hf {

// What the price zone draws through the days: the stored focus lines 焦点3/10/30 (the classic
// view), the moving averages, or the Bollinger bands.
enum class PriceLines { Focus, MovingAverages, Boll };
// The lower pane under the volume bars.
enum class LowerPane { None, Macd, Kdj, Rsi };

struct ChartOptions {
    PriceLines priceLines = PriceLines::Focus;
    std::array<bool, 4> maShown{true, true, true, true};  // MA5, MA10, MA20, MA60
    LowerPane pane = LowerPane::None;
    bool operator==(const ChartOptions&) const = default;
};

// Settings keys and texts of the options ("focus", "ma", "boll"; "none", "macd", "kdj", "rsi";
// the MA periods shown as "5,10,20,60").
std::string_view priceLinesKey(PriceLines lines);
std::string_view lowerPaneKey(LowerPane pane);
PriceLines priceLinesFromKey(std::string_view key);
LowerPane lowerPaneFromKey(std::string_view key);
std::string maShownKey(const std::array<bool, 4>& shown);
std::array<bool, 4> maShownFromKey(std::string_view key);
// The next choice of each, as the switches step through them.
PriceLines nextPriceLines(PriceLines lines);
LowerPane nextLowerPane(LowerPane pane);

// The indicators a chart with these options draws: the moving averages or the bands with the
// volume averages, and the lower pane's. The classic chart draws none.
IndicatorChoice indicatorsDrawn(const ChartOptions& options);

// The indicator values of the window's days, oldest first (each span as long as the window).
struct WindowSeries {
    std::array<std::span<const double>, 4> ma;
    std::span<const double> bollMid, bollUpper, bollLower;
    std::span<const double> dif, dea, macd;
    std::span<const double> k, d, j;
    std::array<std::span<const double>, 3> rsi;
    std::array<std::span<const double>, 2> volumeMa;
};
// The part of a whole-file indicator set that a window of days shows.
WindowSeries windowSeries(const IndicatorSet& set, DaySpan span);

// Everything the chart area is drawn from: the window's days, its width (the zoom), the
// options and the indicator values. The classic chart is the default.
struct ChartFrame {
    std::span<const StockDayRecord> days;
    std::int64_t width = kMaxShownDays;
    bool screeningSide = false;
    ChartOptions options;
    WindowSeries series;
};

}  // namespace hf
