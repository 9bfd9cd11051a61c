/*
 * Builds random formula texts by recursive descent from a single seeded mt19937, so the same seed
 * and the same sequence of calls give the same texts. expression sets whether PREV may appear and
 * hands off to anyExpression. At depth zero or below, anyExpression yields only a leaf; above that
 * it may also negate, apply NOT, join two subexpressions with an operator, or build a call. call
 * draws an entry from functionTable, skips Memory::Future entries once withoutLaterDays has run,
 * and fills each parameter by its kind.
 */
#pragma once

// Random formula texts for the differential tests.

#include <random>
#include <string>
#include <vector>

#include "formula/functions.h"

namespace hf::test {

// Random formula texts over a few fields, every function and operator.
class FormulaGenerator {
public:
    // fields: the names a formula may read; counts (N of MA, REF, …) lie in 1 … maxCount.
    explicit FormulaGenerator(unsigned seed, std::vector<std::string> fields = {"C", "O", "H", "V", "量比", "焦点10"},
                              int maxCount = 5)
        : m_rng(seed), m_fields(std::move(fields)), m_maxCount(maxCount) {}

    // depth bounds the nesting of operators and calls, and depth 0 gives a single leaf; the flag
    // stays in force until the next call.
    std::string expression(int depth, bool mayNamePrev = true) {
        m_mayNamePrev = mayNamePrev;
        return anyExpression(depth);
    }

    // Both ends are inclusive, so pick(0, 1) is a coin flip; lo must not exceed hi.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Leaves out the functions that read later days (screening refuses them).
    void withoutLaterDays() { m_laterDays = false; }

private:
    std::string anyExpression(int depth) {
        // At depth ≤ 0 only the leaf cases 0–2 can come up, which ends the recursion; above that,
        // leaves take 3 of 10 outcomes, unary 2, binary 2 and calls 3.
        const int choice = depth <= 0 ? pick(0, 2) : pick(0, 9);
        switch (choice) {
            case 0:
                return field();
            case 1:
                return number();
            case 2:
                // Parses as (pick || !m_mayNamePrev) ? field() : "PREV", so PREV comes half the
                // time when allowed and falls back to a field otherwise.
                return pick(0, 1) || !m_mayNamePrev ? field() : "PREV";
            case 3:
                return "-(" + anyExpression(depth - 1) + ")";
            case 4:
                return "(NOT " + anyExpression(depth - 1) + ")";
            case 5:
            case 6: {
                static const char* ops[] = {"+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>", " AND ", " OR "};
                // Every binary result is parenthesised, so the text never leans on precedence; AND
                // and OR carry spaces so they don't run into neighbouring names.
                return "(" + anyExpression(depth - 1) + ops[pick(0, 11)] + anyExpression(depth - 1) + ")";
            }
            default:
                return call(depth);
        }
    }

    // m_fields must not be empty, or the range becomes 0 … -1.
    std::string field() { return m_fields[static_cast<std::size_t>(pick(0, static_cast<int>(m_fields.size()) - 1))]; }
    std::string number() {
        static const char* numbers[] = {"0", "1", "2", "0.5", "3", "10"};
        return numbers[pick(0, 5)];
    }

    std::string call(int depth) {
        const auto table = functionTable();
        const FunctionSpec* chosen = nullptr;
        // chosen starts null, so at least one draw happens; a redraw happens only when later-day
        // functions are excluded and the draw was Memory::Future.
        while (!chosen || (!m_laterDays && chosen->memory == Memory::Future))
            chosen = &table[static_cast<std::size_t>(pick(0, static_cast<int>(table.size()) - 1))];
        const FunctionSpec& f = *chosen;
        std::string text = std::string(f.name) + "(";
        // The first count-like value drawn; later count arguments are capped by it, e.g. a first
        // Count of 4 makes a second Count fall in 1 … 4.
        int firstCount = 0;
        for (std::size_t k = 0; k < f.params.size(); ++k) {
            if (k) text += ",";
            switch (f.params[k].kind) {
                case ParamKind::Series:
                    text += anyExpression(depth - 1);
                    break;
                case ParamKind::Count: {
                    const int n = firstCount ? pick(1, firstCount) : pick(1, m_maxCount);
                    if (!firstCount) firstCount = n;
                    text += std::to_string(n);
                    break;
                }
                case ParamKind::CountOrZero: {
                    // A later one no larger than an earlier non-zero one: LAST(X,A,B) wants B ≤ A.
                    const int n = firstCount ? pick(0, firstCount) : pick(0, 4);
                    // A first CountOrZero of 0 leaves firstCount at 0, so later counts draw from
                    // their full ranges.
                    if (!firstCount) firstCount = n;
                    text += std::to_string(n);
                    break;
                }
            }
        }
        return text + ")";
    }

    std::mt19937 m_rng;
    std::vector<std::string> m_fields;
    // Caps only the first Count argument; CountOrZero draws use 4 instead.
    int m_maxCount;
    bool m_mayNamePrev = true;
    bool m_laterDays = true;
};

}  // namespace hf::test
