#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "formula/functions.h"
#include "formula/syntax_tree.h"

namespace hf {

// The functions whose value on a day depends on later days (CONST, REFX, BACKSET, ZIG, PEAK,
// PEAKBARS, TROUGH, TROUGHBARS): rows of the one function table, with Memory::Future.
std::vector<FunctionSpec> lookAheadFunctions();

// The first function the formula's condition reads later days with, upper-cased; nothing when
// it reads none. CONST of a fixed number (CONST(5)) reads no day and does not count.
std::optional<std::string> lookAheadFunctionIn(const CompiledFormula& formula);

// Screening, signals and the backtest judge each day by what was known on it: a formula whose
// condition reads later days is refused with one sentence naming the function.
Status checkNoLookAhead(const CompiledFormula& formula);

}  // namespace hf
