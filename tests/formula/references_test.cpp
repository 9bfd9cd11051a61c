// References to another formula's output line ("KDJ.J", KDJ.J): the values are that line's,
// with the formula's default parameters; unknown formulas and lines are refused where they are
// named, and so is a chain of references that comes back to a formula.
#include <gtest/gtest.h>

#include <map>

#include "formula/builtin_formulas.h"
#include "formula/look_ahead.h"
#include "formula_test_support.h"

namespace hf::test {
namespace {

const Series kHigh = {10.5, 10.8, 11.2, 11.0, 10.7, 10.9, 11.5, 11.8, 11.6, 11.1, 10.9, 11.4};
const Series kLow = {10.0, 10.2, 10.6, 10.4, 10.1, 10.3, 10.8, 11.2, 11.0, 10.5, 10.4, 10.8};
const Series kClose = {10.2, 10.7, 11.0, 10.5, 10.6, 10.8, 11.4, 11.3, 11.1, 10.6, 10.8, 11.3};

const FakeSeries& bars() {
    static const FakeSeries source(kClose.size(),
                                   {{InputField::High, kHigh}, {InputField::Low, kLow}, {InputField::Close, kClose}});
    return source;
}

// The built-in KDJ's lines, evaluated from its own text.
Series kdjLine(const std::string& name) {
    const BuiltinFormula* kdj = builtinFormula("KDJ");
    auto f = std::get<CompiledFormula>(compileFormula(kdj->formula.text, kdj->formula.parameters));
    FormulaEvaluation eval(f, bars());
    for (std::size_t k : f.outputs())
        if (f.outputLabel(k) == name) return eval.statement(k);
    return {};
}

TEST(FormulaReferences, ValuesAreThoseOfTheNamedLine) {
    const Series k = kdjLine("K"), d = kdjLine("D"), j = kdjLine("J");
    struct Row {
        const char* text;
        std::function<double(std::size_t)> want;
    };
    for (const Row& r : std::vector<Row>{
             {"\"KDJ.J\"", [&](std::size_t i) { return j[i]; }},
             {"KDJ.J", [&](std::size_t i) { return j[i]; }},
             {"kdj.j", [&](std::size_t i) { return j[i]; }},
             {"\"KDJ.K\"-KDJ.D", [&](std::size_t i) { return k[i] - d[i]; }},
             {"A:=\"KDJ.K\"; B:KDJ.K*2; B-A", [&](std::size_t i) { return k[i] * 2 - k[i]; }},
             {"\"KDJ.J\"<50 AND CROSS(\"KDJ.K\",\"KDJ.D\")",
              [&](std::size_t i) {
                  if (i == 0) return N;  // CROSS needs the day before
                  return j[i] < 50 && k[i] > d[i] && k[i - 1] <= d[i - 1] ? 1.0 : 0.0;
              }},
         }) {
        const CompiledFormula f = compiled(r.text);
        FormulaEvaluation eval(f, bars());
        const Series& got = eval.condition();
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameValue(got[i], r.want(i))) << r.text << " day " << i << ": " << got[i];
        // The referenced statements are not this formula's output lines.
        for (std::size_t o : f.outputs()) EXPECT_EQ(f.statements[o].name.find('.'), std::string::npos) << r.text;
    }
}

// Formulas of a little book, found through a finder as the formula book is.
FormulaReferences bookOf(std::map<std::string, std::string> texts, std::string name = {}) {
    return {[texts](std::string_view wanted) -> std::optional<FormulaText> {
                const auto it = texts.find(std::string(wanted));
                if (it != texts.end()) return FormulaText{it->first, it->second};
                if (const BuiltinFormula* b = builtinFormula(wanted)) return b->formula;
                return std::nullopt;
            },
            std::move(name)};
}

TEST(FormulaReferences, RefusalsNameThePlace) {
    const FormulaReferences book = bookOf({{"A", "X:\"B.Y\";"},
                                           {"B", "Y:\"A.X\"+1;"},
                                           {"SELF", "X:C; Y:SELF.X;"},
                                           {"BAD", "X:MA(C);"},
                                           {"我的", "线:C*2;"}});
    struct Row {
        const char* text;
        const FormulaReferences* references;
        std::string error;
    };
    for (const Row& r : std::vector<Row>{
             {"\"KDJX.J\"<0", nullptr, "第1行第1列：没有名为“KDJX”的公式"},
             {"C>\"KDJ.X\"", nullptr, "第1行第3列：公式“KDJ”没有输出线“X”"},
             {"C>\"KDJ.RSV\"", nullptr, "第1行第3列：公式“KDJ”没有输出线“RSV”"},
             {"C>\"KDJ\"", nullptr, "第1行第3列：引用应写成“公式名.输出线”，如\"KDJ.J\""},
             {"C>\"KDJ.J", nullptr, "第1行第3列：引号没有结束，缺少“\"”"},
             {"\"我的.线\">1", nullptr, "第1行第1列：没有名为“我的”的公式"},
             {"C>A.X", &book, "第1行第3列：公式互相引用：A→B→A"},
             {"C>SELF.Y", &book, "第1行第3列：公式互相引用：SELF→SELF"},
             {"C>\"BAD.X\"", &book, "第1行第3列：公式“BAD”：第1行第3列：MA需要2个参数"},
         }) {
        auto f = compileFormula(r.text, {}, r.references);
        ASSERT_TRUE(std::holds_alternative<FormulaError>(f)) << r.text;
        EXPECT_EQ(std::get<FormulaError>(f).text(), r.error) << r.text;
    }
    // The formula being saved reaches itself through another.
    const FormulaReferences savingB = bookOf({{"A", "X:\"B.Y\";"}, {"B", "Y:C;"}}, "B");
    auto f = compileFormula("Y:\"A.X\"+1;", {}, &savingB);
    ASSERT_TRUE(std::holds_alternative<FormulaError>(f));
    EXPECT_EQ(std::get<FormulaError>(f).text(), "第1行第3列：公式互相引用：B→A→B");
    // A book formula by its name, with Chinese names on both sides of the point.
    EXPECT_TRUE(std::holds_alternative<CompiledFormula>(compileFormula("\"我的.线\">1", {}, &book)));
    EXPECT_TRUE(std::holds_alternative<CompiledFormula>(compileFormula("我的.线>1", {}, &book)));
}

TEST(FormulaReferences, ReadingLaterDaysIsFoundThroughAReference) {
    const FormulaReferences book = bookOf({{"之字", "Z:ZIG(3,5); K:C;"}});
    auto uses = std::get<CompiledFormula>(compileFormula("CROSS(C,\"之字.Z\")", {}, &book));
    EXPECT_EQ(lookAheadFunctionIn(uses), "ZIG");
    auto plain = std::get<CompiledFormula>(compileFormula("C>\"之字.K\"", {}, &book));
    EXPECT_EQ(lookAheadFunctionIn(plain), std::nullopt);
}

}  // namespace
}  // namespace hf::test
