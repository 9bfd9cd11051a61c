#pragma once

#include <span>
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
//   primary    := NUMBER | NAME | NAME "(" expr ("," expr)* ")" | "(" expr ")"
//
// Parameters are numbers the text uses by name (N in MA(C,N)), each with the value of this run.
std::variant<CompiledFormula, FormulaError> compileFormula(std::string_view text,
                                                           std::span<const FormulaParameter> parameters = {});

}  // namespace hf
