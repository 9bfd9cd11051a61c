// The column evaluator against a plain evaluator written here from the rules of the language:
// one value of one node on one day at a time, recursively, over random formulas and series.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "formula/functions.h"
#include "formula_test_support.h"
#include "plain_evaluator.h"

namespace hf::test {
namespace {

// Random formula texts over a few fields, every function and operator.
class FormulaGenerator {
public:
    explicit FormulaGenerator(unsigned seed) : m_rng(seed) {}

    std::string expression(int depth, bool mayNamePrev = true) {
        m_mayNamePrev = mayNamePrev;
        return anyExpression(depth);
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

private:
    std::string anyExpression(int depth) {
        const int choice = depth <= 0 ? pick(0, 2) : pick(0, 9);
        switch (choice) {
            case 0:
                return field();
            case 1:
                return number();
            case 2:
                return pick(0, 1) || !m_mayNamePrev ? field() : "PREV";
            case 3:
                return "-(" + anyExpression(depth - 1) + ")";
            case 4:
                return "(NOT " + anyExpression(depth - 1) + ")";
            case 5:
            case 6: {
                static const char* ops[] = {"+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>", " AND ", " OR "};
                return "(" + anyExpression(depth - 1) + ops[pick(0, 11)] + anyExpression(depth - 1) + ")";
            }
            default:
                return call(depth);
        }
    }

    std::string field() {
        static const char* fields[] = {"C", "O", "H", "V", "量比", "焦点10"};
        return fields[pick(0, 5)];
    }
    std::string number() {
        static const char* numbers[] = {"0", "1", "2", "0.5", "3", "10"};
        return numbers[pick(0, 5)];
    }

    std::string call(int depth) {
        const auto table = functionTable();
        const FunctionSpec& f = table[static_cast<std::size_t>(pick(0, static_cast<int>(table.size()) - 1))];
        std::string text = std::string(f.name) + "(";
        int firstCount = 0;
        for (std::size_t k = 0; k < f.params.size(); ++k) {
            if (k) text += ",";
            switch (f.params[k].kind) {
                case ParamKind::Series:
                    text += anyExpression(depth - 1);
                    break;
                case ParamKind::Count: {
                    const int n = firstCount ? pick(1, firstCount) : pick(1, 5);
                    if (!firstCount) firstCount = n;
                    text += std::to_string(n);
                    break;
                }
                case ParamKind::CountOrZero:
                    text += std::to_string(pick(0, 4));
                    break;
            }
        }
        return text + ")";
    }

    std::mt19937 m_rng;
    bool m_mayNamePrev = true;
};

Series randomSeries(std::mt19937& rng, std::size_t days, double undefinedShare) {
    std::uniform_real_distribution<double> value(-5, 15);
    std::bernoulli_distribution undefined(undefinedShare);
    std::uniform_int_distribution<int> small(0, 6);
    Series s(days);
    // Small whole numbers now and then, so that ties and equalities happen.
    for (double& v : s) v = undefined(rng) ? N : small(rng) == 0 ? small(rng) : value(rng);
    return s;
}

TEST(FormulaDifferential, ColumnEvaluatorMatchesThePlainOne) {
    std::mt19937 rng(20240611);
    FormulaGenerator gen(7);
    constexpr std::size_t kDays = 30;
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        const std::map<InputField, Series> fields = {
            {InputField::Close, randomSeries(rng, kDays, 0.05)},
            {InputField::Open, randomSeries(rng, kDays, 0)},
            {InputField::High, randomSeries(rng, kDays, 0.1)},
            {InputField::Volume, randomSeries(rng, kDays, 0)},
            {InputField::VolumeRatio, randomSeries(rng, kDays, 0.3)},
            {InputField::FocusPrice10, randomSeries(rng, kDays, 0.2)},
        };
        const FakeSeries source(kDays, fields);
        const std::string text = "PREV:=" + gen.expression(2, false) + ";\nR:" + gen.expression(3) + ";";
        const CompiledFormula f = compiled(text);
        FormulaEvaluation columns(f, source);
        PlainEvaluator plain(f, source);
        for (std::size_t k = 0; k < f.statements.size(); ++k) {
            const Series& got = columns.statement(k);
            for (std::size_t i = 0; i < kDays; ++i) {
                const double want = plain.value(f.statements[k].value, static_cast<long>(i));
                ASSERT_TRUE(sameValue(got[i], want))
                    << text << "\nstatement " << k << " day " << i << ": " << got[i] << " plain " << want;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 20000);
}

}  // namespace
}  // namespace hf::test
