/*
 * Evaluates compiled formulas over a stock's days for charts and listings. formulaLinesOf loads
 * one stock's whole day file and its ex-rights events, builds the formula days and evaluates each
 * output statement. formulaValues does the same over days a chart already holds, adding the
 * drawing statements from the same FormulaEvaluation. drawableFormulaNames and drawableFormula
 * decide which named formulas a chart offers, compiling each with its default parameter values.
 */
#include "formula/formula_lines.h"

#include <algorithm>

#include "formula/builtin_formulas.h"
#include "formula/column_eval.h"
#include "formula/formula_library.h"
#include "formula/stock_series.h"
#include "store/events_file.h"
#include "store/record_file.h"
#include "store/security_code.h"
#include "store/store.h"

namespace hf {

Result<FormulaLines> formulaLinesOf(const std::filesystem::path& appDir, Market market, std::string_view code,
                                    const CompiledFormula& formula) {
    const Store store(appDir);
    const auto path = store.dayFilePath(market, code);
    const std::string noDays = "没有找到该股票";
    // A code the store cannot place gets the same refusal as a stock without days.
    if (!path) return refused(noDays);
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    // A missing file means no days; any other open error is passed on as it is.
    if (!file && file.error().kind == Error::Kind::NotFound) return refused(noDays);
    if (!file) return file.error();
    // Records are read from 1 to count, which is the whole file.
    auto stored = file->readRange(1, file->count());
    if (!stored) return stored.error();
    if (stored->empty()) return refused(noDays);
    auto events = readEvents(store, market);
    if (!events) return events.error();
    std::vector<ExRightsEvent> own;
    // The market's events are read together; only those of this code are kept.
    std::ranges::copy_if(*events, std::back_inserter(own), [&](const ExRightsEvent& e) { return e.code == code; });

    // Stored days become formula days using this stock's own events and its price decimals.
    const std::vector<StockDayRecord> days = formulaDays(*stored, own, priceDecimals(market, code));
    // The series sees both the formula days and the stored ones.
    const StockSeries series(days, *stored);
    FormulaEvaluation evaluation(formula, series);
    FormulaLines lines;
    for (const StockDayRecord& d : days) lines.dates.push_back(d.Date);
    // Labels and values are appended together, so index k of each names and holds the same output
    // line.
    for (std::size_t k : formula.outputs()) {
        lines.labels.push_back(formula.outputLabel(k));
        lines.values.push_back(evaluation.statement(k));
    }
    return lines;
}

std::vector<Series> outputLineValues(const CompiledFormula& formula, std::span<const StockDayRecord> shown,
                                     std::span<const StockDayRecord> stored) {
    return formulaValues(formula, shown, stored).lines;
}

FormulaValues formulaValues(const CompiledFormula& formula, std::span<const StockDayRecord> shown,
                            std::span<const StockDayRecord> stored) {
    const StockSeries series(shown, stored);
    FormulaEvaluation evaluation(formula, series);
    FormulaValues values;
    for (std::size_t k : formula.outputs()) values.lines.push_back(evaluation.statement(k));
    // The drawings reuse the evaluation that produced the lines.
    values.drawings = drawingValues(formula, evaluation);
    return values;
}

bool isDrawable(const CompiledFormula& formula) { return !formula.outputs().empty() || !formula.drawings().empty(); }

Result<std::vector<std::string>> drawableFormulaNames(const std::filesystem::path& appDir, ChartPlace place) {
    auto texts = listFormulaTexts(appDir);
    if (!texts) return texts.error();
    std::vector<std::string> names;
    // A single set of references, with no formula name, serves every book formula in the loop.
    const FormulaReferences references = bookReferences(appDir);
    for (const FormulaText& t : *texts)
        if (auto compiled = compiledWithValues(t, {}, &references); compiled && isDrawable(*compiled))
            names.push_back(t.name);
    for (const BuiltinFormula& b : builtinFormulas())
        if (!drawnNativelyByChart(b.formula.name) && b.overPrices == (place == ChartPlace::OverPrices) &&
            std::ranges::find(*texts, b.formula.name, &FormulaText::name) == texts->end())
            names.push_back(b.formula.name);
    return names;
}

Result<CompiledFormula> drawableFormula(const std::filesystem::path& appDir, std::string_view name) {
    auto text = findFormulaText(appDir, name);
    if (!text) return text.error();
    const FormulaReferences references = bookReferences(appDir, std::string(name));
    auto compiled = compiledWithValues(*text, {}, &references);
    // The compile error's sentence is prefixed with the formula's name.
    if (!compiled) return refused("公式“" + std::string(name) + "”：" + compiled.error().message());
    if (!isDrawable(*compiled)) return refused("公式“" + std::string(name) + "”没有可画的输出线");
    return std::move(*compiled);
}

}  // namespace hf
