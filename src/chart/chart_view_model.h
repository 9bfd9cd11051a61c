#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/day_window.h"
#include "formula/drawing_values.h"
#include "formula/syntax_tree.h"
#include "indicators/indicator_set.h"
#include "store/day_record.h"

namespace hf {

// What the price zone draws through the days: the stored focus lines 焦点3/10/30 (the classic
// view), the moving averages, the Bollinger bands, or the output lines of a formula of the
// formula book (prices, drawn on the candles' scale).
enum class PriceLines { Focus, MovingAverages, Boll, Formula };
// The lower pane under the volume bars: a built-in indicator or a formula's output lines.
enum class LowerPane { None, Macd, Kdj, Rsi, Formula };

struct ChartOptions {
    PriceLines priceLines = PriceLines::Focus;
    std::array<bool, 4> maShown{true, true, true, true};  // MA5, MA10, MA20, MA60
    LowerPane pane = LowerPane::None;
    // The book formula drawn over the candles (PriceLines::Formula) and the one of the lower
    // pane (LowerPane::Formula); empty otherwise.
    std::string priceFormula;
    std::string paneFormula;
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
// The next built-in choice of each.
PriceLines nextPriceLines(PriceLines lines);
LowerPane nextLowerPane(LowerPane pane);

// The settings texts of the price lines and the lower pane: the keys above, or "formula:NAME"
// for a formula of the book; and back (an unknown text is the classic choice).
inline constexpr std::string_view kFormulaSettingPrefix = "formula:";
std::string priceLinesSetting(const ChartOptions& options);
std::string lowerPaneSetting(const ChartOptions& options);
void applyPriceLinesSetting(ChartOptions& options, std::string_view text);
void applyLowerPaneSetting(ChartOptions& options, std::string_view text);

// The switches step through the built-in choices in their order, then through the formulas a
// chart can draw (formulas, in book order), then back to the first choice.
void stepPriceLines(ChartOptions& options, std::span<const std::string> formulas);
void stepLowerPane(ChartOptions& options, std::span<const std::string> formulas);

// The indicators a chart with these options draws: the moving averages or the bands with the
// volume averages, and the lower pane's. The classic chart draws none.
IndicatorChoice indicatorsDrawn(const ChartOptions& options);

// A book formula's output lines and drawings over every day of the shown stock.
struct ChartFormula {
    std::string name;
    std::vector<std::string> labels;  // one per line
    std::vector<LineStyle> styles;    // one per line: how it is drawn
    std::vector<Series> values;       // one per line, one value per day of the file
    std::vector<DrawingValues> drawings;
};

// A drawing statement over the window's days (each span as long as the window).
struct DrawingWindow {
    Drawing::Kind kind = Drawing::Kind::StickLine;
    std::optional<std::uint32_t> colour;
    std::string text;
    std::span<const double> at, to, size, hollow;
};

// A formula's lines over the window's days.
struct FormulaWindow {
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::span<const double>> lines;  // each as long as the window
    std::vector<LineStyle> styles;               // one per line; a line without one is drawn plainly
    std::vector<DrawingWindow> drawings;
};
FormulaWindow formulaWindow(const ChartFormula& formula, DaySpan span);

// The formula's name and its lines' values on day `day` of the window (1 = its first):
// "金叉 MA5:10.52 MA20:—", "—" where a line is undefined; the name alone without a day.
std::string formulaValuesText(const FormulaWindow& window, std::int64_t day, int decimals);

// The indicator values of the window's days, oldest first (each span as long as the window).
struct WindowSeries {
    std::array<std::span<const double>, 4> ma;
    std::span<const double> bollMid, bollUpper, bollLower;
    std::span<const double> dif, dea, macd;
    std::span<const double> k, d, j;
    std::array<std::span<const double>, 3> rsi;
    std::array<std::span<const double>, 2> volumeMa;
    FormulaWindow priceFormula, paneFormula;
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
    std::int64_t selected = 0;  // the selected day of the window (1 = its first), 0 for none
    int priceDecimals = 2;      // of the prices a formula's values over the candles are told in
};

}  // namespace hf
