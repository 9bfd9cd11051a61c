/*
 * Evaluates a compiled formula one whole column at a time: every node yields a Series with one
 * value per day, oldest first. FormulaEvaluation caches each statement's series and each input
 * field's series the first time it is asked for, so repeated references cost one computation.
 * evaluate walks the node tree recursively: numbers become constant columns, fields and statements
 * copy their cached columns, unary operators work in place, and binary operators combine two
 * columns through applyColumn. Calls go to the function table. daysHolding then turns a condition
 * column into a list of day indexes.
 */
#include "formula/column_eval.h"

#include <cmath>

#include "formula/functions.h"

namespace hf {
namespace {

bool defined(double v) { return !std::isnan(v); }
// Turns overflow results into an undefined value; for example, 1e308 * 10 gives infinity, which
// becomes kNoValue.
double finiteOr(double v) { return std::isfinite(v) ? v : kNoValue; }
double truth(bool b) { return b ? 1.0 : 0.0; }

// One operator applied to two defined values; NaN where the result is undefined.
double apply(BinaryOp op, double a, double b) {
    // Comparisons yield 1 or 0. And and Or test each side with holds rather than comparing it with
    // 1. Division by zero yields kNoValue instead of infinity, so 5 / 0 is undefined.
    switch (op) {
        case BinaryOp::Add:
            return finiteOr(a + b);
        case BinaryOp::Subtract:
            return finiteOr(a - b);
        case BinaryOp::Multiply:
            return finiteOr(a * b);
        case BinaryOp::Divide:
            return b == 0 ? kNoValue : finiteOr(a / b);
        case BinaryOp::Greater:
            return truth(a > b);
        case BinaryOp::Less:
            return truth(a < b);
        case BinaryOp::GreaterEqual:
            return truth(a >= b);
        case BinaryOp::LessEqual:
            return truth(a <= b);
        case BinaryOp::Equal:
            return truth(a == b);
        case BinaryOp::NotEqual:
            return truth(a != b);
        case BinaryOp::And:
            return truth(holds(a) && holds(b));
        case BinaryOp::Or:
            return truth(holds(a) || holds(b));
    }
    // Reached only when op is none of the enumerators listed above.
    return kNoValue;
}

// With Op fixed at compile time, each instantiation applies a single operator across the column. A
// day is undefined if either side is undefined on it. right must be at least as long as left,
// which holds when both are m_days long.
template <BinaryOp Op>
void applyAll(Series& left, const Series& right) {
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = defined(left[i]) && defined(right[i]) ? apply(Op, left[i], right[i]) : kNoValue;
}

// The whole column at once; the switch is taken once per node, not once per day.
void applyColumn(BinaryOp op, Series& left, const Series& right) {
    switch (op) {
        case BinaryOp::Add:
            return applyAll<BinaryOp::Add>(left, right);
        case BinaryOp::Subtract:
            return applyAll<BinaryOp::Subtract>(left, right);
        case BinaryOp::Multiply:
            return applyAll<BinaryOp::Multiply>(left, right);
        case BinaryOp::Divide:
            return applyAll<BinaryOp::Divide>(left, right);
        case BinaryOp::Greater:
            return applyAll<BinaryOp::Greater>(left, right);
        case BinaryOp::Less:
            return applyAll<BinaryOp::Less>(left, right);
        case BinaryOp::GreaterEqual:
            return applyAll<BinaryOp::GreaterEqual>(left, right);
        case BinaryOp::LessEqual:
            return applyAll<BinaryOp::LessEqual>(left, right);
        case BinaryOp::Equal:
            return applyAll<BinaryOp::Equal>(left, right);
        case BinaryOp::NotEqual:
            return applyAll<BinaryOp::NotEqual>(left, right);
        case BinaryOp::And:
            return applyAll<BinaryOp::And>(left, right);
        case BinaryOp::Or:
            return applyAll<BinaryOp::Or>(left, right);
    }
}

}  // namespace

// Stores references to formula and source, so both must outlive this object. Every statement slot
// starts empty, and the day count is read from the source once.
FormulaEvaluation::FormulaEvaluation(const CompiledFormula& formula, const SeriesSource& source)
    : m_formula(formula), m_source(source), m_days(source.days()), m_statements(formula.statements.size()) {}

// Evaluated on the first call and cached afterwards. m_statements is sized in the constructor and
// never resized, so the returned reference stays valid.
const Series& FormulaEvaluation::statement(std::size_t k) {
    if (!m_statements[k]) m_statements[k] = evaluate(m_formula.statements[k].value);
    return *m_statements[k];
}

// A formula without a condition gets a column of kNoValue, built once and sized m_days, so no day
// holds.
const Series& FormulaEvaluation::condition() {
    if (m_formula.condition) return statement(*m_formula.condition);
    if (!m_noCondition) m_noCondition = Series(m_days, kNoValue);
    return *m_noCondition;
}

// The field cache is indexed by the enum's value, and the source is asked for each field at most
// once.
const Series& FormulaEvaluation::field(InputField f) {
    auto& slot = m_fields[static_cast<std::size_t>(f)];
    if (!slot) slot = m_source.field(f);
    return *slot;
}

// Field and Statement return copies of the cached columns rather than the columns themselves.
// Negate, Not and Binary rewrite the returned series in place, and editing a shared column would
// corrupt the cache.
Series FormulaEvaluation::evaluate(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Number:
            return Series(m_days, finiteOr(node.number));
        case Node::Kind::Field:
            return field(node.field);
        case Node::Kind::Statement:
            return statement(node.statement);
        case Node::Kind::Negate: {
            Series v = evaluate(node.operands[0]);
            for (double& x : v) x = -x;
            return v;
        }
        case Node::Kind::Not: {
            Series v = evaluate(node.operands[0]);
            // 0 becomes 1 and any other defined value becomes 0; undefined stays undefined.
            for (double& x : v) x = defined(x) ? truth(x == 0) : kNoValue;
            return v;
        }
        case Node::Kind::Binary: {
            // The left operand is evaluated first and receives the result; the right column is a
            // temporary that is discarded afterwards.
            Series left = evaluate(node.operands[0]);
            applyColumn(node.op, left, evaluate(node.operands[1]));
            return left;
        }
        case Node::Kind::Call:
            break;
    }
    const FunctionSpec& f = functionTable()[static_cast<std::size_t>(node.function)];
    // values is sized before the loop and never resized, so the &values[k] pointers placed in
    // call.series stay valid. Operands whose parameter kind is not Series are not evaluated here
    // and are passed as nullptr.
    std::vector<Series> values(node.operands.size());
    CallColumns call{m_days, {}, node.counts};
    for (std::size_t k = 0; k < node.operands.size(); ++k) {
        if (f.params[k].kind == ParamKind::Series) values[k] = evaluate(node.operands[k]);
        call.series.push_back(f.params[k].kind == ParamKind::Series ? &values[k] : nullptr);
    }
    return f.compute(call);
}

// Returns the matching indexes in ascending order. If from is at or past the end of the column,
// the result is empty.
std::vector<std::size_t> daysHolding(const Series& condition, std::size_t from) {
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < condition.size(); ++i)
        if (holds(condition[i])) out.push_back(i);
    return out;
}

}  // namespace hf
