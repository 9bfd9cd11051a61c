/*
 * Turns each drawing statement of a compiled formula into columns of values over the evaluation's
 * days. drawingValues walks the formula's drawing statements in order. evaluated reads each
 * statement's operands through the shared FormulaEvaluation according to its kind. keepDrawnDays
 * then blanks every used column on days where nothing is drawn.
 */
#include "formula/drawing_values.h"

#include <cmath>

#include "formula/functions.h"

namespace hf {
namespace {

// Keeps `at` only on the days the condition holds and every other column named is defined.
void keepDrawnDays(DrawingValues& d, const Series& condition, std::initializer_list<const Series*> needed) {
    for (std::size_t i = 0; i < d.at.size(); ++i) {
        bool drawn = holds(condition[i]);
        // One undefined needed column blanks the whole day: a STICKLINE whose WIDTH is NaN on day
        // 3 draws nothing on day 3, even where the condition holds.
        for (const Series* s : needed) drawn = drawn && !std::isnan((*s)[i]);
        if (drawn) continue;
        // Columns the kind does not use are empty and are skipped, since indexing them would run
        // past their end.
        for (Series* s : {&d.at, &d.to, &d.size, &d.hollow})
            if (!s->empty()) (*s)[i] = kNoValue;
    }
}

DrawingValues evaluated(const Statement& s, FormulaEvaluation& evaluation) {
    DrawingValues d;
    d.kind = s.drawing.kind;
    d.colour = s.style.colour;
    d.text = s.drawing.text;
    const auto& ops = s.drawing.operands;
    // Operand 0 is the condition and operand 1 the position for every kind; the further operand
    // indices depend on the kind.
    const Series condition = evaluation.value(ops[0]);
    d.at = evaluation.value(ops[1]);
    if (d.kind == Drawing::Kind::StickLine) {
        d.to = evaluation.value(ops[2]);
        d.size = evaluation.value(ops[3]);
        d.hollow = evaluation.value(ops[4]);
        keepDrawnDays(d, condition, {&d.at, &d.to, &d.size, &d.hollow});
    } else if (d.kind == Drawing::Kind::Icon) {
        d.size = evaluation.value(ops[2]);
        keepDrawnDays(d, condition, {&d.at, &d.size});
    } else {
        // Any other kind (DRAWTEXT) needs only the position; its text is constant.
        keepDrawnDays(d, condition, {&d.at});
    }
    return d;
}

}  // namespace

std::vector<DrawingValues> drawingValues(const CompiledFormula& formula, FormulaEvaluation& evaluation) {
    std::vector<DrawingValues> out;
    for (std::size_t k : formula.drawings()) out.push_back(evaluated(formula.statements[k], evaluation));
    return out;
}

}  // namespace hf
