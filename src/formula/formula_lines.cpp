#include "formula/formula_lines.h"

#include <algorithm>

#include "formula/column_eval.h"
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
    if (!path) return refused(noDays);
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file && file.error().kind == Error::Kind::NotFound) return refused(noDays);
    if (!file) return file.error();
    auto stored = file->readRange(1, file->count());
    if (!stored) return stored.error();
    if (stored->empty()) return refused(noDays);
    auto events = readEvents(store, market);
    if (!events) return events.error();
    std::vector<ExRightsEvent> own;
    std::ranges::copy_if(*events, std::back_inserter(own), [&](const ExRightsEvent& e) { return e.code == code; });

    const std::vector<StockDayRecord> days = formulaDays(*stored, own, priceDecimals(market, code));
    const StockSeries series(days, *stored);
    FormulaEvaluation evaluation(formula, series);
    FormulaLines lines;
    for (const StockDayRecord& d : days) lines.dates.push_back(d.Date);
    for (std::size_t k : formula.outputs()) {
        lines.labels.push_back(formula.outputLabel(k));
        lines.values.push_back(evaluation.statement(k));
    }
    return lines;
}

}  // namespace hf
