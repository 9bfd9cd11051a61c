#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "formula/formula_error.h"
#include "formula/syntax_tree.h"
#include "store/formula_texts.h"

namespace hf {

// Reads a formula text into a checked tree: every name known, every call with its parameters
// and its counts whole numbers in range. The first error stops it.
//
//   formula    := statement (";" statement)* [";"]
//   statement  := NAME ":=" expr | NAME ":" expr | expr
//   expr       := and (("OR" | "||") and)*
//   and        := not (("AND" | "&&") not)*
//   not        := "NOT" not | compare
//   compare    := sum (("=" | "<>" | ">" | "<" | ">=" | "<=") sum)*
//   sum        := product (("+" | "-") product)*
//   product    := unary (("*" | "/") unary)*
//   unary      := "-" unary | "+" unary | primary
//   primary    := NUMBER | NAME | NAME "(" expr ("," expr)* ")" | "(" expr ")" | REFERENCE
//   REFERENCE  := NAME "." NAME | '"' formula-name "." NAME '"'
//
// Parameters are numbers the text uses by name (N in MA(C,N)), each with the value of this run.
//
// A reference "KDJ.J" (or KDJ.J) is output line J of formula KDJ with that formula's default
// parameters: the formula is compiled and its statements join this one's, ahead of the
// statement that names it. References finds formulas by name (the book's, then the built-in
// ones); without it only the built-in ones are known. Name is the formula being compiled, when
// it has one, so that a formula reaching itself is refused ("公式互相引用：A→B→A").
using FormulaFinder = std::function<std::optional<FormulaText>(std::string_view name)>;
struct FormulaReferences {
    FormulaFinder find;
    std::string name;
};
std::variant<CompiledFormula, FormulaError> compileFormula(std::string_view text,
                                                           std::span<const FormulaParameter> parameters = {},
                                                           const FormulaReferences* references = nullptr);

}  // namespace hf
