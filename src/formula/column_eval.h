#pragma once

#include <array>
#include <optional>
#include <vector>

#include "formula/syntax_tree.h"
#include "indicators/series.h"

namespace hf {

// The days a formula is evaluated over, oldest first: each input field as one series (NaN on
// the days the field is absent).
class SeriesSource {
public:
    virtual ~SeriesSource() = default;
    virtual std::size_t days() const = 0;
    virtual Series field(InputField field) const = 0;
};

// A formula evaluated column by column: every node computes its whole series from its operands'
// series, each statement and each input field once. Undefined values are NaN throughout.
class FormulaEvaluation final {
public:
    FormulaEvaluation(const CompiledFormula& formula, const SeriesSource& source);

    // The value of statement k on every day.
    const Series& statement(std::size_t k);
    // The screen's condition: the output XG, else the last statement that is not a drawing.
    // Without one it holds on no day (callers refuse such a formula before they screen).
    const Series& condition();
    // The value of any node of the formula (a drawing's parameter) on every day.
    Series value(const Node& node) { return evaluate(node); }

private:
    Series evaluate(const Node& node);
    const Series& field(InputField f);

    const CompiledFormula& m_formula;
    const SeriesSource& m_source;
    std::size_t m_days;
    std::vector<std::optional<Series>> m_statements;
    std::optional<Series> m_noCondition;
    std::array<std::optional<Series>, kInputFieldCount> m_fields;
};

// The days on which a condition holds (defined and not 0), among positions from .. end.
std::vector<std::size_t> daysHolding(const Series& condition, std::size_t from);

}  // namespace hf
