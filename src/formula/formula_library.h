#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "formula/syntax_tree.h"
#include "store/formula_texts.h"

namespace hf {

// The formula book's use cases, shared by the screens and the command line. A refusal carries
// the sentence the user reads.

// A formula text as the book keeps it: lines end with "\n" (no carriage return before it), no
// blank lines or blanks at its end.
std::string normalizedFormulaText(std::string_view text);

// The formula compiled, or refused with the error's sentence ("第1行第17列：MA需要2个参数").
Result<CompiledFormula> checkedFormula(std::string_view text);

// Screening, signals and the backtest need the formula's condition: a formula of drawing
// statements only has none and is refused with a sentence saying so.
Status checkHasCondition(const CompiledFormula& formula);

Result<std::vector<FormulaText>> listFormulaTexts(const std::filesystem::path& appDir);
// The stored formula of that name (names match exactly); refused when there is none.
Result<FormulaText> findFormulaText(const std::filesystem::path& appDir, std::string_view name);
// Adds a formula, or replaces the one of that name when replace is set. Refused for a name the
// book cannot hold, a text that does not compile, or a name taken (without replace).
Status saveFormulaText(const std::filesystem::path& appDir, std::string_view name, std::string_view text, bool replace);
Status deleteFormulaText(const std::filesystem::path& appDir, std::string_view name);

}  // namespace hf
