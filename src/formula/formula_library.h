#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "formula/parser.h"
#include "formula/syntax_tree.h"
#include "store/formula_texts.h"

namespace hf {

// The formula book's use cases, shared by the screens and the command line. A refusal carries
// the sentence the user reads.

// A formula text as the book keeps it: lines end with "\n" (no carriage return before it), no
// blank lines or blanks at its end.
std::string normalizedFormulaText(std::string_view text);

// The formula compiled with the parameters' values, or refused with the error's sentence
// ("第1行第17列：MA需要2个参数").
Result<CompiledFormula> checkedFormula(std::string_view text, std::span<const FormulaParameter> parameters = {},
                                       const FormulaReferences* references = nullptr);
// A named formula (of the book, or built in) compiled with its parameters, those named in
// assignments ("N=9") set to the run's values, the others at their defaults. Refused with one
// sentence: an assignment parametersWithValues refuses, or the text's error.
Result<CompiledFormula> compiledWithValues(const FormulaText& formula, std::span<const std::string> assignments,
                                           const FormulaReferences* references = nullptr);
// The formula of that name (the book's, else a built-in one) compiled so, with the book's
// references (refused when there is none).
Result<CompiledFormula> compiledBookFormula(const std::filesystem::path& appDir, std::string_view name,
                                            std::span<const std::string> assignments);

// The formulas a text may reference ("KDJ.J"): the book's (read now, once), then the built-in
// ones. Name is the formula being compiled, when it has one.
FormulaReferences bookReferences(const std::filesystem::path& appDir, std::string name = {});

// Screening, signals and the backtest need the formula's condition: a formula of drawing
// statements only has none and is refused with a sentence saying so.
Status checkHasCondition(const CompiledFormula& formula);

// The formulas of the book, in book order (the built-in ones are not among them).
Result<std::vector<FormulaText>> listFormulaTexts(const std::filesystem::path& appDir);

// A formula a user can choose: one of the book, or a built-in one (read-only).
struct ListedFormula {
    FormulaText formula;
    bool builtin = false;
};
// The book's formulas in book order, then the built-in ones that no book formula of the same
// name (kept from before the built-in set) hides.
Result<std::vector<ListedFormula>> listAllFormulas(const std::filesystem::path& appDir);

// The formula of that name (names match exactly): the book's, else the built-in one; refused
// when there is neither.
Result<FormulaText> findFormulaText(const std::filesystem::path& appDir, std::string_view name);
// An editable copy in the book, under a new name, of a formula of the book or a built-in one,
// with its text and parameters. Refused for a name the book cannot hold or one already taken
// (by a book or a built-in formula).
Status copyFormulaText(const std::filesystem::path& appDir, std::string_view from, std::string_view to);
// Adds a formula with its parameters, or replaces the one of that name (text and parameters)
// when replace is set. Refused for a name the book cannot hold, parameters
// checkParameterDefinitions refuses, a parameter named like a field, function or a name the
// text defines, a text that does not compile with them, or a name taken (without replace).
// A built-in formula's name is refused unless a book formula of that name exists.
Status saveFormulaText(const std::filesystem::path& appDir, const FormulaText& formula, bool replace);
// The same for a text alone: a new formula has no parameters, a replaced one keeps its own.
Status saveFormulaText(const std::filesystem::path& appDir, std::string_view name, std::string_view text, bool replace);
// Deletes a formula of the book; a built-in one is refused.
Status deleteFormulaText(const std::filesystem::path& appDir, std::string_view name);

}  // namespace hf
