// Drawing statements (STICKLINE, DRAWTEXT, DRAWICON): how they parse, what they refuse, their
// columns over the days, and that they are never a screen's condition.
#include <gtest/gtest.h>

#include "formula/drawing_values.h"
#include "formula/formula_library.h"
#include "formula_test_support.h"

namespace hf::test {
namespace {

using Kind = Drawing::Kind;

// Each row compiles a formula with one drawing statement and checks the drawing's kind, its
// operand count, its quoted text and its colour, plus which statement becomes the condition and
// how many output lines there are. For example, in "DRAWTEXT(...); X:=C; C>X" the drawing is
// statement 0, X:= is statement 1 and C>X is statement 2, so the condition is 2 and there is one
// output.
TEST(DrawingStatements, ParseIntoDrawingsBesideTheLines) {
    struct Row {
        const char* formula;
        Kind kind;
        std::size_t operands;
        const char* text;
        // Empty when no colour attribute follows the statement. COLOR00FFFF is read as BBGGRR and
        // so becomes 0xFFFF00, the same value as COLORYELLOW.
        std::optional<std::uint32_t> colour;
        // Index into f.statements of the condition. It is empty when the formula has only drawing
        // statements.
        std::optional<std::size_t> condition;
        std::size_t outputs;
    };
    const Row rows[] = {
        {"STICKLINE(C>O,C,O,8,0),COLORRED;", Kind::StickLine, 5, "", 0xFF0000, std::nullopt, 0},
        {"stickline(c>o,c,o,8,1)", Kind::StickLine, 5, "", std::nullopt, std::nullopt, 0},
        {"A:C; STICKLINE(C>O,H,L,0,0);", Kind::StickLine, 5, "", std::nullopt, 0, 1},
        {"DRAWTEXT(CROSS(C,MA(C,5)),L,'金叉'),COLOR00FFFF;", Kind::Text, 2, "金叉", 0xFFFF00, std::nullopt, 0},
        {"DRAWTEXT(C>O,H,'B ,;()：买'); X:=C; C>X", Kind::Text, 2, "B ,;()：买", std::nullopt, 2, 1},
        {"XG:C>O; DRAWICON(XG,L*0.98,1); M:MA(C,5);", Kind::Icon, 3, "", std::nullopt, 0, 2},
        {"M:MA(C,5); DRAWICON(C<M,H,2),COLORYELLOW,LINETHICK2;", Kind::Icon, 3, "", 0xFFFF00, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.formula);
        const CompiledFormula f = compiled(r.formula);
        // Exactly one drawing is required before drawings()[0], a statement index, is used to
        // reach the statement.
        ASSERT_EQ(f.drawings().size(), 1u);
        const Statement& s = f.statements[f.drawings()[0]];
        EXPECT_EQ(s.kind, Statement::Kind::Drawing);
        EXPECT_EQ(s.drawing.kind, r.kind);
        EXPECT_EQ(s.drawing.operands.size(), r.operands);
        EXPECT_EQ(s.drawing.text, r.text);
        EXPECT_EQ(s.style.colour, r.colour);
        // The condition never points at the drawing. "XG:C>O; DRAWICON(...); M:MA(C,5);" takes
        // statement 0, the first output line.
        EXPECT_EQ(f.condition, r.condition);
        EXPECT_EQ(f.outputs().size(), r.outputs);
    }
}

// Each refusal is one sentence that starts with a line and column counted in characters. In
// "DRAWTEXT(C>O,L,'金叉'" the quote opens at column 16 and 金 and 叉 take 17 and 18. The closing quote
// is 19, so the missing ")" is reported at 20.
TEST(DrawingStatements, RefusalsNameThePlace) {
    struct Case {
        const char* formula;
        const char* text;
    };
    const Case cases[] = {
        {"STICKLINE(C>O,C,O,8)", "第1行第1列：STICKLINE需要5个参数"},
        {"STICKLINE(C>O,C,O,8,0,1)", "第1行第1列：STICKLINE需要5个参数"},
        {"DRAWICON(C>O,L)", "第1行第1列：DRAWICON需要3个参数"},
        {"DRAWTEXT(C>O,L,金叉)", "第1行第16列：DRAWTEXT的第3个参数是单引号中的文字"},
        {"DRAWTEXT(C>O,L,'金叉)", "第1行第16列：文字没有结束，缺少“'”"},
        {"DRAWTEXT(C>O,L,'金\n叉')", "第1行第16列：文字没有结束，缺少“'”"},
        {"DRAWTEXT(C>O,L,'金叉'", "第1行第20列：缺少“)”"},
        {"C>'1'", "第1行第3列：单引号中的文字只能用作DRAWTEXT的第3个参数"},
        {"A:STICKLINE(C>O,C,O,8,0);", "第1行第3列：STICKLINE是画图语句，只能单独成句，不能用在算式中"},
        {"C>1 AND DRAWICON(C>O,L,1)", "第1行第9列：DRAWICON是画图语句，只能单独成句，不能用在算式中"},
        {"DRAWTEXT:=C;", "第1行第1列：“DRAWTEXT”已有含义，不能作为名称"},
        {"STICKLINE(C>O,C,O,8,0),THICK;", "第1行第24列：不认识的画线属性“THICK”"},
        {"STICKLINE(C>O,C,O,MAA,0)", "第1行第19列：未知的名称“MAA”"},
    };
    for (const Case& c : cases) {
        auto result = compileFormula(c.formula);
        // get_if gives null when the formula compiled, and the ASSERT then fails with the
        // formula's text.
        const auto* e = std::get_if<FormulaError>(&result);
        ASSERT_NE(e, nullptr) << c.formula;
        EXPECT_EQ(e->text(), c.text) << c.formula;
    }
}

// Five days: closes 1 3 2 — 5 against opens of 2, the fourth close undefined.
const Series kClose = {1, 3, 2, N, 5};
// Opens stay at 2, so C>O holds only on days 1 and 4: day 2 ties and day 3 has no close.
const Series kOpen = {2, 2, 2, 2, 2};
// Highs of 4, then 6 on the last day, make DRAWTEXT(C>=2,H*2,...) place its text at 8, 8 and then
// 12.
const Series kHigh = {4, 4, 4, 4, 6};

// Compiles text, evaluates it over the five days above and returns one DrawingValues per drawing
// statement, in the order they appear in the text.
std::vector<DrawingValues> drawn(const std::string& text) {
    const FakeSeries source(kClose.size(),
                            {{InputField::Close, kClose}, {InputField::Open, kOpen}, {InputField::High, kHigh}});
    const CompiledFormula f = compiled(text);
    FormulaEvaluation evaluation(f, source);
    return drawingValues(f, evaluation);
}

// Every column is undefined on the days nothing is drawn: COND false or undefined, or a place
// undefined.
TEST(DrawingStatements, ColumnsHoldValuesOnlyOnTheDaysDrawn) {
    // An empty expected Series means that drawing kind has no such column, because the loop
    // asserts equal sizes. Text has only at, and an icon has at and size, where size is the icon
    // number, e.g. C in DRAWICON(C<3,O,C) gives 1 and 2.
    struct Case {
        const char* formula;
        Series at, to, size, hollow;
    };
    // Third row traced: day 0 has C<=O, but REF(C,1) is undefined, so nothing is drawn. Day 2 has
    // 2<=2 with H=4 and REF(C,1)=3. Day 3's undefined close leaves COND undefined.
    const Case cases[] = {
        {"STICKLINE(C>O,C,O,8,0)", {N, 3, N, N, 5}, {N, 2, N, N, 2}, {N, 8, N, N, 8}, {N, 0, N, N, 0}},
        {"STICKLINE(1,H,C,IF(C>2,4,12),C>2)", {4, 4, 4, N, 6}, {1, 3, 2, N, 5}, {12, 4, 12, N, 4}, {0, 1, 0, N, 1}},
        {"STICKLINE(C<=O,H,REF(C,1),2,0)", {N, N, 4, N, N}, {N, N, 3, N, N}, {N, N, 2, N, N}, {N, N, 0, N, N}},
        {"DRAWTEXT(C>=2,H*2,'涨')", {N, 8, 8, N, 12}, {}, {}, {}},
        {"DRAWTEXT(1,C,'价')", {1, 3, 2, N, 5}, {}, {}, {}},
        {"DRAWICON(C>O,O,1)", {N, 2, N, N, 2}, {}, {N, 1, N, N, 1}, {}},
        {"DRAWICON(C<3,O,C)", {2, N, 2, N, N}, {}, {1, N, 2, N, N}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto d = drawn(c.formula);
        ASSERT_EQ(d.size(), 1u);
        for (const auto& [got, want] : {std::pair{d[0].at, c.at}, std::pair{d[0].to, c.to},
                                        std::pair{d[0].size, c.size}, std::pair{d[0].hollow, c.hollow}}) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_TRUE(sameValue(got[i], want[i])) << seriesText(got) << " want " << seriesText(want);
        }
    }
    // Two drawings come back in text order, each with its own text and colour. The non-output A:=
    // feeds both of them.
    const auto both = drawn("A:=C>O; STICKLINE(A,C,O,8,0),COLORRED; DRAWTEXT(A,H,'阳'),COLOR0000FF;");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].kind, Kind::StickLine);
    EXPECT_EQ(both[1].kind, Kind::Text);
    EXPECT_EQ(both[1].text, "阳");
    // COLORRED and COLOR0000FF both end up as 0xFF0000, so the stored colour is RRGGBB whichever
    // spelling the formula used.
    EXPECT_EQ(both[0].colour, 0xFF0000u);
    EXPECT_EQ(both[1].colour, 0xFF0000u);  // BBGGRR
}

// A formula of drawing statements only has no condition: it holds on no day, and the uses that
// need one refuse it with a sentence.
TEST(DrawingStatements, OnlyDrawingsMeansNoCondition) {
    // With only drawing statements there is no condition index, no output line and no lookback.
    const CompiledFormula f = compiled("STICKLINE(C>O,C,O,8,0); DRAWICON(C>O,L,1);");
    EXPECT_FALSE(f.condition);
    EXPECT_TRUE(f.outputs().empty());
    EXPECT_EQ(f.conditionLookback(), 0u);
    const FakeSeries source(kClose.size(), {{InputField::Close, kClose}, {InputField::Open, kOpen}});
    FormulaEvaluation evaluation(f, source);
    EXPECT_TRUE(daysHolding(evaluation.condition(), 0).empty());
    // checkHasCondition fails here with the sentence users see. It passes once any non-drawing
    // statement, such as C>O, is present.
    const Status refusal = checkHasCondition(f);
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.error().message(),
              "公式没有选股条件：它只有画图语句（STICKLINE、DRAWTEXT、DRAWICON），只能画在图上");
    EXPECT_TRUE(checkHasCondition(compiled("STICKLINE(C>O,C,O,8,0); C>O")));
}

}  // namespace
}  // namespace hf::test
