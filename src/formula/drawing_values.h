#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formula/column_eval.h"
#include "formula/syntax_tree.h"
#include "indicators/series.h"

namespace hf {

// One drawing statement evaluated over every day, column by column. Every column is undefined
// (NaN) on the days it draws nothing: where COND does not hold or a value it needs is undefined.
// Columns a kind does not use are empty.
struct DrawingValues {
    Drawing::Kind kind = Drawing::Kind::StickLine;
    std::optional<std::uint32_t> colour;  // 0xRRGGBB from its attributes; nothing: its own
    std::string text;                     // DRAWTEXT's text
    Series at;                            // STICKLINE: P1; DRAWTEXT, DRAWICON: PRICE
    Series to;                            // STICKLINE: P2
    Series size;                          // STICKLINE: WIDTH; DRAWICON: TYPE
    Series hollow;                        // STICKLINE: EMPTY (not 0: a hollow bar)
};

// The formula's drawing statements, in order, over the evaluation's days.
std::vector<DrawingValues> drawingValues(const CompiledFormula& formula, FormulaEvaluation& evaluation);

}  // namespace hf
