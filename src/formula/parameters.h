#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/formula_texts.h"

namespace hf {

// The parameters of a formula with the values a run sets ("N=9", as --param takes them): each
// names a parameter the formula has and keeps within its bounds; the others keep their
// defaults. Refused in one sentence: "公式没有参数“X”", "参数N的值“x”不是数",
// "参数N必须在1至100之间".
Result<std::vector<FormulaParameter>> parametersWithValues(std::vector<FormulaParameter> parameters,
                                                           std::span<const std::string> assignments);

// Parameters as the command line defines them: "N=9,1,100;M=3,1,30" (name=default,least,most,
// separated by ";"; blanks around the parts ignored; names upper-cased). An empty text defines
// none. The definitions are then checked as checkParameterDefinitions does.
Result<std::vector<FormulaParameter>> parseParameterDefinitions(std::string_view text);
// The parameters in the syntax parseParameterDefinitions reads.
std::string parameterDefinitionsText(std::span<const FormulaParameter> parameters);

// Parameters a formula can be saved with: each name a parameter name (isParameterName), no
// name twice, least ≤ default ≤ most. Refused in one sentence.
Status checkParameterDefinitions(std::span<const FormulaParameter> parameters);

// One row of a parameter table as a user fills it: name, default, least, most.
using ParameterCells = std::array<std::string, 4>;
// The parameters of a table's rows: a row with every cell blank is skipped; a name is
// upper-cased. Refused with the row's number ("参数表第2行：…").
Result<std::vector<FormulaParameter>> parametersFromCells(std::span<const ParameterCells> rows);
// The cells of the parameters, numbers in their shortest exact form.
std::vector<ParameterCells> parameterCells(std::span<const FormulaParameter> parameters);

}  // namespace hf
