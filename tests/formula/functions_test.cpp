// Each function of the language on hand-computed values: a series with an undefined first day
// (the head) and an undefined day in the middle.
#include "formula/functions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formula/look_ahead.h"
#include "formula_test_support.h"

namespace hf::test {
namespace {

// X: undefined first day, 2, 4, undefined, 8, 6, 4.
const Series kX = {N, 2, 4, N, 8, 6, 4};

// One function test: the formula is evaluated over X, and the expected series has one value per
// day of X.
struct Case {
    const char* formula;  // over X (written C)
    Series expected;
};

// Hand-worked values. For example MA(C,2) on day 2 is (2+4)/2 = 3, and it is undefined on days 3
// and 4 because each window holds the undefined day. EMA(C,3) weights today by 2/4, starts at the
// first defined value 2, and skips day 3, so day 4 is 0.5*8 + 0.5*3 = 5.5. SMA(C,3,1) on day 2 is
// (4 + 2*2)/3 = 8/3.
const std::vector<Case> kCases = {
    {"MA(C,2)", {N, N, 3, N, N, 7, 5}},
    {"MA(C,1)", {N, 2, 4, N, 8, 6, 4}},
    {"EMA(C,3)", {N, 2, 3, N, 5.5, 5.75, 4.875}},
    {"SMA(C,3,1)", {N, 2, 8.0 / 3, N, 40.0 / 9, 134.0 / 27, 376.0 / 81}},
    {"SMA(C,2,2)", {N, 2, 4, N, 8, 6, 4}},
    {"REF(C,1)", {N, N, 2, 4, N, 8, 6}},
    {"REF(C,0)", {N, 2, 4, N, 8, 6, 4}},
    {"REF(C,7)", {N, N, N, N, N, N, N}},
    {"HHV(C,2)", {N, N, 4, N, N, 8, 6}},
    {"HHV(C,0)", {N, 2, 4, N, 8, 8, 8}},
    {"LLV(C,2)", {N, N, 2, N, N, 6, 4}},
    {"LLV(C,0)", {N, 2, 2, N, 2, 2, 2}},
    {"SUM(C,2)", {N, N, 6, N, N, 14, 10}},
    {"SUM(C,0)", {N, 2, 6, N, 14, 20, 24}},
    {"STD(C,2)", {N, N, std::sqrt(2.0), N, N, std::sqrt(2.0), std::sqrt(2.0)}},
    {"STD(C,3)", {N, N, N, N, N, N, 2}},
    {"STD(C,1)", {N, N, N, N, N, N, N}},
    {"COUNT(C>3,2)", {N, N, 1, N, N, 2, 2}},
    {"COUNT(C>3,0)", {N, 0, 1, N, 2, 3, 4}},
    {"EVERY(C>3,2)", {N, N, 0, N, N, 1, 1}},
    {"EXIST(C>5,2)", {N, N, 0, N, N, 1, 1}},
    {"CROSS(C,3)", {N, N, 1, N, N, 0, 0}},
    {"CROSS(5,C)", {N, N, 0, N, N, 0, 1}},
    {"BARSLAST(C>5)", {N, N, N, N, 0, 0, 1}},
    {"BARSLAST(C>1)", {N, 0, 0, N, 0, 0, 0}},
    {"IF(C>3,C,-C)", {N, -2, 4, N, 8, 6, 4}},
    {"IFELSE(C>3,1,REF(C,1))", {N, N, 1, N, 1, 1, 1}},
    {"IF(C>5,1,REF(C,1))", {N, N, 2, N, 1, 1, 6}},
    {"ABS(C-5)", {N, 3, 1, N, 3, 1, 1}},
    {"MAX(C,5)", {N, 5, 5, N, 8, 6, 5}},
    {"MIN(C,5)", {N, 2, 4, N, 5, 5, 4}},
    {"SQRT(C)", {N, std::sqrt(2.0), 2, N, std::sqrt(8.0), std::sqrt(6.0), 2}},
    {"SQRT(C-5)", {N, N, N, N, std::sqrt(3.0), 1, N}},
    {"LN(C-4)", {N, N, N, N, std::log(4.0), std::log(2.0), N}},
    {"POW(C,2)", {N, 4, 16, N, 64, 36, 16}},
    {"POW(C-4,-1)", {N, -0.5, N, N, 0.25, 0.5, N}},
    {"BETWEEN(C,3,6)", {N, 0, 1, N, 0, 1, 1}},
    {"BETWEEN(C,6,3)", {N, 0, 1, N, 0, 1, 1}},
    // The functions of the standard indicators.
    {"AVEDEV(C,2)", {N, N, 1, N, N, 1, 1}},
    {"WMA(C,2)", {N, N, 10.0 / 3, N, N, 20.0 / 3, 14.0 / 3}},
    {"EXPMA(C,3)", {N, 2, 3, N, 5.5, 5.75, 4.875}},
    {"SLOPE(C,2)", {N, N, 2, N, N, -2, -2}},
    {"SLOPE(C,1)", {N, N, N, N, N, N, N}},
    {"FORCAST(C,2)", {N, N, 4, N, N, 6, 4}},
    {"HHVBARS(C,2)", {N, N, 0, N, N, 1, 1}},
    {"HHVBARS(C,0)", {N, 0, 0, N, 0, 1, 2}},
    {"LLVBARS(C,0)", {N, 0, 1, N, 3, 4, 5}},
    {"DMA(C,0.5)", {N, 2, 3, N, 5.5, 5.75, 4.875}},
    {"SUMBARS(C,10)", {N, N, N, N, N, 2, 2}},
    {"SUMBARS(C,5)", {N, N, 2, N, 1, 1, 2}},
    {"FILTER(C>3,1)", {N, 0, 1, N, 1, 0, 1}},
    {"BARSCOUNT(C)", {N, 1, 2, N, 4, 5, 6}},
    {"BARSSINCE(C>3)", {N, N, 0, N, 2, 3, 4}},
    {"VALUEWHEN(C>5,C)", {N, N, N, N, 8, 6, 6}},
    {"LAST(C>1,2,1)", {N, N, N, 1, N, N, 1}},
    {"LAST(C>3,2,0)", {N, N, N, N, N, N, 1}},
    {"LONGCROSS(5,C,1)", {N, N, 0, N, N, 0, 1}},
    {"UPNDAY(C,1)", {N, N, 1, N, N, 0, 0}},
    {"DOWNNDAY(C,2)", {N, N, N, N, N, N, 1}},
    {"NDAY(C,3,2)", {N, N, 0, N, N, 1, 1}},
    {"MOD(C,3)", {N, 2, 1, N, 2, 0, 1}},
    {"MOD(C,0)", {N, N, N, N, N, N, N}},
    {"ROUND(C/4)", {N, 1, 1, N, 2, 2, 1}},
    {"ROUND(-C/4)", {N, -1, -1, N, -2, -2, -1}},
    {"SIGN(C-4)", {N, -1, 0, N, 1, 1, 0}},
    {"CEILING(C/4)", {N, 1, 1, N, 2, 2, 1}},
    {"FLOOR(-C/4)", {N, -1, -1, N, -2, -2, -1}},
    {"INTPART(-C/4)", {N, 0, -1, N, -2, -1, -1}},
    {"EXP(C-4)", {N, std::exp(-2.0), 1, N, std::exp(4.0), std::exp(2.0), 1}},
    {"LOG(C-4)", {N, N, N, N, std::log10(4.0), std::log10(2.0), N}},
    // The functions that read later days.
    {"CONST(C)", {4, 4, 4, 4, 4, 4, 4}},
    {"CONST(REF(C,6))", {N, N, N, N, N, N, N}},
    {"REFX(C,1)", {2, 4, N, 8, 6, 4, N}},
    {"REFX(C,0)", {N, 2, 4, N, 8, 6, 4}},
    {"BACKSET(C>5,2)", {N, 0, 0, 1, 1, 1, 0}},
    {"BACKSET(C>7,3)", {N, 0, 1, 1, 1, 0, 0}},
    {"ZIG(C,30)", {N, 2, 4, N, 8, 6, 4}},
    {"PEAK(C,30,1)", {N, N, N, N, 8, 8, 8}},
    {"PEAKBARS(C,30,1)", {N, N, N, N, 0, 1, 2}},
    {"TROUGH(C,30,1)", {N, N, N, N, N, N, N}},
    {"TROUGHBARS(C,30,1)", {N, N, N, N, N, N, N}},
    // Operators.
    {"C/(C-4)", {N, -1, N, N, 2, 3, N}},
    {"C*2-1", {N, 3, 7, N, 15, 11, 7}},
    {"-C+10", {N, 8, 6, N, 2, 4, 6}},
    {"C>4 AND C<8", {N, 0, 0, N, 0, 1, 0}},
    {"C>4 && C<8", {N, 0, 0, N, 0, 1, 0}},
    {"C<4 OR C>7", {N, 1, 0, N, 1, 0, 0}},
    {"C<4 || C>7", {N, 1, 0, N, 1, 0, 0}},
    {"1 OR C", {N, 1, 1, N, 1, 1, 1}},
    {"NOT C>4", {N, 1, 1, N, 0, 0, 1}},
    {"NOT(C>4)", {N, 1, 1, N, 0, 0, 1}},
    {"C=4", {N, 0, 1, N, 0, 0, 1}},
    {"C<>4", {N, 1, 0, N, 1, 1, 0}},
    {"C>=4", {N, 0, 1, N, 1, 1, 1}},
    {"C<=4", {N, 1, 1, N, 0, 0, 1}},
    {"1+2*3-4/2", {5, 5, 5, 5, 5, 5, 5}},
    {"(1+2)*3", {9, 9, 9, 9, 9, 9, 9}},
    {"N:=2; MA(C,N)", {N, N, 3, N, N, 7, 5}},
    {"A:=C*2; B:A+1; B-A", {N, 1, 1, N, 1, 1, 1}},
};

// Only the close is given, so any other field in these formulas would be undefined on every day.
// The comparison is relative, within 1e-12.
TEST(FormulaFunctions, HandComputedValues) {
    const FakeSeries source(kX.size(), {{InputField::Close, kX}});
    for (const Case& c : kCases) {
        const CompiledFormula f = compiled(c.formula);
        FormulaEvaluation eval(f, source);
        const Series& got = eval.condition();
        // Asserted rather than expected so that the loop below never indexes past the shorter
        // series.
        ASSERT_EQ(got.size(), c.expected.size()) << c.formula;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameValue(got[i], c.expected[i], 1e-12))
                << c.formula << " day " << i << ": " << seriesText(got) << " expected " << seriesText(c.expected);
    }
}

// A function counts as covered only when some case formula begins with its name and "(". A
// function used only inside another formula does not count, and operators need no entry.
TEST(FormulaFunctions, EveryFunctionHasACase) {
    for (const FunctionSpec& f : functionTable()) {
        const bool covered = std::any_of(kCases.begin(), kCases.end(), [&](const Case& c) {
            return std::string(c.formula).starts_with(std::string(f.name) + "(");
        });
        EXPECT_TRUE(covered) << f.name;
    }
}

// The zigzag on a hand-drawn rise, fall, rise and fall with a 10 % threshold: turning points on
// days 2 (13), 3 (11) and 6 (15), the last day 8 ends the line; straight between them.
TEST(FormulaFunctions, ZigzagJoinsTheTurningPoints) {
    // A 10 % threshold on these closes confirms a peak at 13 on day 3 (13*0.9 = 11.7 and 11 is at
    // or below it), a trough at 11 on day 4 (12.5 is at or above 12.1), and a peak at 15 on day 7.
    const Series close = {10, 12, 13, 11, 12.5, 14, 15, 13, 12};
    // Every high is the close plus one, which is why ZIG(1,10)-1 below expects the same line as
    // the close.
    const Series high = {11, 13, 14, 12, 13.5, 15, 16, 14, 13};
    const FakeSeries source(close.size(), {{InputField::Close, close}, {InputField::High, high}});
    // Straight lines between the vertices on days 0, 2, 3, 6 and 8. Day 1 is (10+13)/2, days 4 and
    // 5 climb by 4/3 a day from 11, and day 7 is halfway from 15 to 12.
    const Series expected = {10, 11.5, 13, 11, 11 + 4.0 / 3, 11 + 8.0 / 3, 15, 13.5, 12};
    // The same zigzag reached four ways: the number 3, C, the number 1 shifted down by one, and a
    // name bound to 3.
    for (const char* text : {"ZIG(3,10)", "ZIG(C,10)", "ZIG(1,10)-1", "N:=3; ZIG(N,10)"}) {
        const CompiledFormula f = compiled(text);
        FormulaEvaluation eval(f, source);
        const Series& got = eval.condition();
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameValue(got[i], expected[i], 1e-12)) << text << " day " << i << ": " << seriesText(got);
    }
    // Its turns: peaks on days 2 (13) and 6 (15), a trough on day 3 (11).
    struct Turn {
        const char* formula;
        Series expected;
    };
    // A turn counts from its own day even though it is only confirmed a day later; for example the
    // peak on day 2 shows on day 2. PEAK(C,10,2) asks for the second latest peak, which exists
    // only from day 6. TROUGH with 2 never has two troughs to choose from.
    for (const Turn& t : std::vector<Turn>{
             {"PEAK(3,10,1)", {N, N, 13, 13, 13, 13, 15, 15, 15}},
             {"PEAK(C,10,2)", {N, N, N, N, N, N, 13, 13, 13}},
             {"PEAKBARS(3,10,1)", {N, N, 0, 1, 2, 3, 0, 1, 2}},
             {"TROUGH(3,10,1)", {N, N, N, 11, 11, 11, 11, 11, 11}},
             {"TROUGHBARS(3,10,1)", {N, N, N, 0, 1, 2, 3, 4, 5}},
             {"TROUGH(3,10,2)", {N, N, N, N, N, N, N, N, N}},
         }) {
        const CompiledFormula f = compiled(t.formula);
        FormulaEvaluation eval(f, source);
        // Compared exactly, without a tolerance, since these values are prices or day counts.
        for (std::size_t i = 0; i < close.size(); ++i)
            EXPECT_TRUE(sameValue(eval.condition()[i], t.expected[i])) << t.formula << " day " << i;
    }
    // A threshold no move reaches: one straight line from the first day to the last.
    const CompiledFormula flat = compiled("ZIG(3,60)");
    FormulaEvaluation eval(flat, source);
    for (std::size_t i = 0; i < close.size(); ++i)
        EXPECT_TRUE(sameValue(eval.condition()[i], 10 + 0.25 * static_cast<double>(i), 1e-12)) << i;
}

// Look-ahead counts only when it is reached from the condition statement. An output such as Z
// beside an XG condition, or a statement before the last one, does not count, and CONST of a fixed
// number, even one built from a name, reads no later day.
TEST(FormulaFunctions, LookAheadIsFoundThroughTheConditionOnly) {
    struct Row {
        const char* formula;
        std::optional<std::string> function;
    };
    for (const Row& r : std::vector<Row>{
             {"REFX(C,1)>C", "REFX"},
             {"A:=BACKSET(C>O,3); A AND C>1", "BACKSET"},
             {"Z:=ZIG(3,5); CROSS(C,Z)", "ZIG"},
             {"C>CONST(C)", "CONST"},
             {"C>CONST(5)", std::nullopt},
             {"C>PEAK(1,5,1)", "PEAK"},
             {"TROUGHBARS(2,5,1)<3", "TROUGHBARS"},
             {"N:=5; C>CONST(N*2)", std::nullopt},
             {"Z:ZIG(3,5); XG:C>1", std::nullopt},
             {"Z:REFX(C,2); C>1", std::nullopt},
             {"CROSS(MA(C,5),MA(C,20))", std::nullopt},
         }) {
        // When a function is found, checkNoLookAhead must fail with the exact sentence naming it;
        // otherwise it must succeed.
        const CompiledFormula f = compiled(r.formula);
        EXPECT_EQ(lookAheadFunctionIn(f), r.function) << r.formula;
        const Status s = checkNoLookAhead(f);
        EXPECT_EQ(static_cast<bool>(s), !r.function) << r.formula;
        if (r.function) {
            EXPECT_EQ(s.error().message(),
                      "公式用到了未来数据的函数" + *r.function + "，选股、信号和回测不能用（会让结果失真）");
        }
    }
}

// The condition is the statement named XG when there is one, otherwise the last statement. Outputs
// are the statements written with ":" or left unnamed, not those written with ":=", and an unnamed
// output is labelled by its own text.
TEST(FormulaFunctions, TheConditionIsXgElseTheLastStatement) {
    const FakeSeries source(kX.size(), {{InputField::Close, kX}});
    const CompiledFormula withXg = compiled("XG:C>5; M:MA(C,2);");
    EXPECT_EQ(withXg.condition, 0u);
    EXPECT_EQ(withXg.outputs(), (std::vector<std::size_t>{0, 1}));
    const CompiledFormula plain = compiled("A:=C; MA(A,2)");
    EXPECT_EQ(plain.condition, 1u);
    EXPECT_EQ(plain.outputs(), (std::vector<std::size_t>{1}));
    EXPECT_EQ(plain.outputLabel(1), "MA(A,2)");
}

// A day holds only when the condition is defined and nonzero. Day 1 (2 > 3 is false) and the
// undefined days 0 and 3 are left out, and the second argument is the first day considered.
TEST(FormulaFunctions, AnUndefinedConditionDoesNotHold) {
    const FakeSeries source(kX.size(), {{InputField::Close, kX}});
    const CompiledFormula f = compiled("C>3");
    FormulaEvaluation eval(f, source);
    EXPECT_EQ(daysHolding(eval.condition(), 0), (std::vector<std::size_t>{2, 4, 5, 6}));
    EXPECT_EQ(daysHolding(eval.condition(), 5), (std::vector<std::size_t>{5, 6}));
}

// How far back each statement reaches decides how many days a screening reads.
TEST(FormulaFunctions, Lookback) {
    struct Row {
        const char* formula;
        std::optional<std::size_t> lookback;
    };
    for (const Row& r : std::vector<Row>{
             {"C>1", 0},
             {"MA(C,5)", 4},
             {"CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)", 20},
             {"REF(MA(C,3),2)", 4},
             {"A:=REF(C,3); A>C", 3},
             {"SUM(C,0)", std::nullopt},
             {"EMA(C,3)", std::nullopt},
             {"BARSLAST(C>1)", std::nullopt},
             {"HHV(H,10)", 9},
             {"N:=5; MA(C,N)", 4},
             {"WMA(C,5)", 4},
             {"HHVBARS(H,10)", 9},
             {"HHVBARS(H,0)", std::nullopt},
             {"UPNDAY(C,3)", 3},
             {"ROUND(C)", 0},
             {"LAST(C>1,3,1)", std::nullopt},
             {"DMA(C,0.5)", std::nullopt},
             {"REFX(C,1)", std::nullopt},
             // A count may be arithmetic of fixed numbers and its whole part.
             {"M:=62; REF(C,INTPART(M/2.5+1))", 25},
             {"MA(C,2*5)", 9},
         }) {
        // Worked count: INTPART(62/2.5 + 1) = INTPART(25.8) = 25, so the REF reaches back 25 days.
        const CompiledFormula f = compiled(r.formula);
        EXPECT_EQ(f.statements[*f.condition].lookback, r.lookback) << r.formula;
    }
}

}  // namespace
}  // namespace hf::test
