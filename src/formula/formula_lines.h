#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "formula/syntax_tree.h"
#include "indicators/series.h"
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

}  // namespace hf
