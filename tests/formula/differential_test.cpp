// The column evaluator against a plain evaluator written here from the rules of the language:
// one value of one node on one day at a time, recursively, over random formulas and series.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "formula/functions.h"
#include "formula_generator.h"
#include "formula_test_support.h"
#include "plain_evaluator.h"

namespace hf::test {
namespace {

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
