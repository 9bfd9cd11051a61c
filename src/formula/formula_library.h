#pragma once

#include <filesystem>
#include <span>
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

// The formula compiled with its parameters at these values, or refused with the error's
// sentence ("第1行第17列：MA需要2个参数").
Result<CompiledFormula> checkedFormula(std::string_view text, std::span<const FormulaParameter> parameters = {});
// A named formula (of the book, or built in) compiled with its parameters, those named in
// assignments ("N=9") set to the run's values, the others at their defaults. Refused with one
// sentence: an assignment parametersWithValues refuses, or the text's error.
Result<CompiledFormula> compiledWithValues(const FormulaText& formula, std::span<const std::string> assignments);
// The book's formula of that name compiled so (refused when the book has none).
Result<CompiledFormula> compiledBookFormula(const std::filesystem::path& appDir, std::string_view name,
                                            std::span<const std::string> assignments);

Result<std::vector<FormulaText>> listFormulaTexts(const std::filesystem::path& appDir);
// The stored formula of that name (names match exactly); refused when there is none.
Result<FormulaText> findFormulaText(const std::filesystem::path& appDir, std::string_view name);
// Adds a formula with its parameters, or replaces the one of that name (text and parameters)
// when replace is set. Refused for a name the book cannot hold, parameters
// checkParameterDefinitions refuses, a parameter named like a field, function or a name the
// text defines, a text that does not compile with them, or a name taken (without replace).
Status saveFormulaText(const std::filesystem::path& appDir, const FormulaText& formula, bool replace);
// The same for a formula without parameters.
Status saveFormulaText(const std::filesystem::path& appDir, std::string_view name, std::string_view text, bool replace);
Status deleteFormulaText(const std::filesystem::path& appDir, std::string_view name);

}  // namespace hf
