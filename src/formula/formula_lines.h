#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "formula/drawing_values.h"
#include "formula/syntax_tree.h"
#include "indicators/series.h"
#include "store/day_record.h"
#include "store/market.h"

namespace hf {

// A formula's output lines over every day of one stock (forward-adjusted through its events).
struct FormulaLines {
    std::vector<std::int32_t> dates;
    std::vector<std::string> labels;  // one per output line
    std::vector<Series> values;       // one per output line, one value per date
};

// Reads the stock's day file once; refused when the stock has no days.
Result<FormulaLines> formulaLinesOf(const std::filesystem::path& appDir, Market market, std::string_view code,
                                    const CompiledFormula& formula);

// The values of a formula's output lines over days as a chart shows them (forward-adjusted or
// as stored); stored are the same days as stored, which decide where a derived field is absent.
std::vector<Series> outputLineValues(const CompiledFormula& formula, std::span<const StockDayRecord> shown,
                                     std::span<const StockDayRecord> stored);
// The output lines and the drawing statements of a formula over those days, from one evaluation.
struct FormulaValues {
    std::vector<Series> lines;
    std::vector<DrawingValues> drawings;
};
FormulaValues formulaValues(const CompiledFormula& formula, std::span<const StockDayRecord> shown,
                            std::span<const StockDayRecord> stored);

// Whether a chart has something to draw of the formula: an output line or a drawing statement.
bool isDrawable(const CompiledFormula& formula);
// Where a chart draws a formula's lines.
enum class ChartPlace { OverPrices, LowerPane };
// The formulas a chart can draw there: the book's formulas that compile and are drawable,
// in book order, then the built-in ones the chart does not draw with its own code (over the
// prices those whose lines are prices, below them the others).
Result<std::vector<std::string>> drawableFormulaNames(const std::filesystem::path& appDir, ChartPlace place);
// The formula of that name (the book's, else a built-in one) compiled for a chart with its
// parameters; refused when there is none, it does not compile ("公式“名”：第1行…") or has
// nothing to draw.
Result<CompiledFormula> drawableFormula(const std::filesystem::path& appDir, std::string_view name);

}  // namespace hf
