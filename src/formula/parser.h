#pragma once

#include <string_view>
#include <variant>

#include "formula/formula_error.h"
#include "formula/syntax_tree.h"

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
//   primary    := NUMBER | NAME | NAME "(" expr ("," expr)* ")" | "(" expr ")"
std::variant<CompiledFormula, FormulaError> compileFormula(std::string_view text);

}  // namespace hf
