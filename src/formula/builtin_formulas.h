#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "store/formula_texts.h"

namespace hf {

// The standard indicators, written in the formula language and compiled into the program:
// read-only originals beside the user's formula book. Each is a name, a text and parameters
// like a book formula; saving one under a new name makes an editable copy in the book.
struct BuiltinFormula {
    FormulaText formula;
    std::string_view title;   // what it measures, in a few Chinese words
    bool overPrices = false;  // its lines are prices, drawn over the candles
};

std::span<const BuiltinFormula> builtinFormulas();
// The built-in formula of that name (names match exactly, upper case); nothing when none.
const BuiltinFormula* builtinFormula(std::string_view name);

// The built-in formulas the chart draws with its own code (MA over the candles, MACD, KDJ and
// RSI below them, BOLL over the candles), with the same values: the chart lists them once.
bool drawnNativelyByChart(std::string_view name);

}  // namespace hf
