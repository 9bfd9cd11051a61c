#pragma once

#include <span>
#include <string>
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

}  // namespace hf
