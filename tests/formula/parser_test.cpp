// What the parser refuses, where, and in which words.
#include <gtest/gtest.h>

#include <cmath>

#include "formula/parameters.h"
#include "formula_test_support.h"

namespace hf::test {
namespace {

// Closes 1 to 6, so MA(C,5) is first defined on day 4.
const Series kSeries = {1, 2, 3, 4, 5, 6};

// A formula that must be refused, with the whole expected error text, which includes its line and
// column.
struct ErrorCase {
    std::string formula;
    std::string text;  // the whole sentence shown under the editor
};

// Lines and columns count from 1 and point at the offending token. For example column 17 is the
// second MA in the first formula, and column 6 is the count argument of MA(C,0). With 300 nested
// parentheses the error falls on the 201st opening one.
const std::vector<ErrorCase> kErrors = {
    {"CROSS(MA(C,5),  MA(C))", "第1行第17列：MA需要2个参数"},
    {"MA(C,5,1)", "第1行第1列：MA需要2个参数"},
    {"C>MA", "第1行第3列：MA需要2个参数"},
    {"MAA(C,5)", "第1行第1列：未知的名称“MAA”"},
    {"C>MAA", "第1行第3列：未知的名称“MAA”"},
    {"maa(c,5)", "第1行第1列：未知的名称“MAA”"},
    {"MA(C,0)", "第1行第6列：N必须是正整数"},
    {"MA(C,2.5)", "第1行第6列：N必须是正整数"},
    {"MA(C,-3)", "第1行第6列：N必须是正整数"},
    {"MA(C,V)", "第1行第6列：N必须是正整数"},
    {"K:=C; MA(C,K)", "第1行第12列：N必须是正整数"},
    {"REF(C,-1)", "第1行第7列：N必须是0或正整数"},
    {"SMA(C,3,5)", "第1行第9列：M不能大于N"},
    {"A:C,COLORPINK;", "第1行第5列：不认识的画线属性“COLORPINK”"},
    {"A:C,LINETHICK0;", "第1行第5列：不认识的画线属性“LINETHICK0”"},
    {"A:C,;", "第1行第5列：不认识的画线属性“;”"},
    {"BACKGROUNDSTYLE(1);", "第1行第20列：公式是空的"},
    {"BACKGROUNDSTYLE(1", "第1行第18列：此处缺少“)”"},
    {"LAST(C>1,1,2)", "第1行第12列：A不能小于B"},
    {"SMA(C,3,0)", "第1行第9列：M必须是正整数"},
    {"A:=1;\nB:=MAA(C,1);", "第2行第4列：未知的名称“MAA”"},
    {"C>", "第1行第3列：公式不完整，此处需要一个数值"},
    {"(C>1", "第1行第5列：缺少“)”"},
    {"MA(C,5", "第1行第7列：缺少“)”"},
    {"C>1)", "第1行第4列：此处缺少“;”"},
    {"C>1 C<2", "第1行第5列：此处缺少“;”"},
    {"{注释 C>1", "第1行第1列：注释没有结束，缺少“}”"},
    {"C>1，", "第1行第4列：不认识的符号“，”"},
    {"C>1 & C<2", "第1行第5列：不认识的符号“&”"},
    {"C:=1", "第1行第1列：“C”已有含义，不能作为名称"},
    {"MA:C", "第1行第1列：“MA”已有含义，不能作为名称"},
    {"A:=1;A:=2", "第1行第6列：名称“A”已经定义过"},
    {"A:=B; B:=1", "第1行第4列：未知的名称“B”"},
    {"", "第1行第1列：公式是空的"},
    {"  {只有注释}\n", "第2行第1列：公式是空的"},
    {"C>*2", "第1行第3列：“*”的前面需要一个数值"},
    {"C AND", "第1行第6列：公式不完整，此处需要一个数值"},
    {"1..2", "第1行第3列：此处缺少“;”"},
    {std::string(300, '(') + "1" + std::string(300, ')'), "第1行第201列：公式嵌套太深"},
};

// Each formula must fail to compile, and its full error text must match, position included.
TEST(FormulaParser, ErrorTable) {
    for (const ErrorCase& c : kErrors) {
        auto result = compileFormula(c.formula);
        const auto* e = std::get_if<FormulaError>(&result);
        ASSERT_NE(e, nullptr) << c.formula;
        EXPECT_EQ(e->text(), c.text) << c.formula;
    }
}

// Formulas as users write them.
// The drawing attributes after an output line, as the chart reads them.
TEST(FormulaParser, LineAttributes) {
    using Shape = LineStyle::Shape;
    // A formula with one output line and the style the parser should attach to it.
    struct Row {
        const char* formula;
        LineStyle style;
    };
    // Attributes are read without regard to case. Six hex digits after COLOR are read as BBGGRR
    // and stored as RRGGBB, so COLOR0000FF gives 0xFF0000. The line thickness defaults to 1, and
    // NODRAW sets the last flag while leaving the colour unset.
    const Row rows[] = {
        {"A:C;", {}},
        {"A:C,COLORRED;", {Shape::Line, 0xFF0000, 1, false}},
        {"A:C,colorred,linethick3;", {Shape::Line, 0xFF0000, 3, false}},
        {"A:C,COLOR0000FF;", {Shape::Line, 0xFF0000, 1, false}},  // BBGGRR
        {"A:C,COLORFF8000;", {Shape::Line, 0x0080FF, 1, false}},
        {"A:C-O,COLORSTICK;", {Shape::ColorStick, std::nullopt, 1, false}},
        {"A:V,VOLSTICK,COLORCYAN;", {Shape::VolumeStick, 0x00FFFF, 1, false}},
        {"A:C,NODRAW;", {Shape::Line, std::nullopt, 1, true}},
        {"A:C,CIRCLEDOT,LINETHICK9;", {Shape::CircleDot, std::nullopt, 9, false}},
    };
    for (const Row& r : rows) {
        const CompiledFormula f = compiled(r.formula);
        ASSERT_EQ(f.statements.size(), 1u) << r.formula;
        EXPECT_EQ(f.statements[0].style, r.style) << r.formula;
        // The stored statement text holds no comma, so the attributes after the value are not part
        // of it.
        EXPECT_EQ(f.statements[0].text, f.statements[0].text.substr(0, f.statements[0].text.find(','))) << r.formula;
    }
    // A setting statement is no statement: the last line is still the condition.
    const CompiledFormula kdj = compiled("BACKGROUNDSTYLE(1); K:C; BACKGROUNDSTYLE(2);");
    EXPECT_EQ(kdj.statements.size(), 1u);
    EXPECT_EQ(kdj.condition, 0u);
}

// Parameters are numbers the text uses by name, set per run within their bounds.
TEST(FormulaParser, ParametersAreNumbersOfTheRun) {
    // Each parameter is a name, a default and the lower and upper bounds, as the refusal messages
    // below show.
    const std::vector<FormulaParameter> declared = {{"N", 5, 1, 100}, {"K", 2, 0, 10}};
    const FakeSeries source(kSeries.size(), {{InputField::Close, kSeries}});
    // Returns the condition series for MA(C,N)*K with the given assignments applied over the
    // defaults; names are matched without regard to case, so "n=2" sets N.
    auto run = [&](const std::vector<std::string>& assignments) {
        auto values = parametersWithValues(declared, assignments);
        EXPECT_TRUE(values) << values.error().message();
        auto result = compileFormula("MA(C,N)*K", *values);
        const auto* f = std::get_if<CompiledFormula>(&result);
        EXPECT_NE(f, nullptr) << std::get<FormulaError>(result).text();
        FormulaEvaluation eval(*f, source);
        return eval.condition();
    };
    // Defaults N = 5 and K = 2: day 3 has only four days, so it is undefined, and day 4 is 2*15/5
    // = 6.
    const Series defaults = run({});
    // With N = 2 and K = 1, day 4 is (4+5)/2.
    const Series set = run({"n=2", "K=1"});
    EXPECT_TRUE(std::isnan(defaults[3]));
    EXPECT_EQ(defaults[4], 2 * (1 + 2 + 3 + 4 + 5) / 5.0);
    EXPECT_EQ(set[4], (4 + 5) / 2.0);

    struct Refusal {
        std::vector<std::string> assignments;
        const char* says;
    };
    // Refused: an undeclared name, a name with no "=value" (reported as an unknown parameter), a
    // value that is not a number, and values outside the bounds.
    for (const Refusal& r : std::vector<Refusal>{{{"M=3"}, "公式没有参数“M”"},
                                                 {{"N"}, "公式没有参数“N”"},
                                                 {{"N=x"}, "参数N的值“x”不是数"},
                                                 {{"N=101"}, "参数N必须在1至100之间"},
                                                 {{"K=-1"}, "参数K必须在0至10之间"}}) {
        const auto values = parametersWithValues(declared, r.assignments);
        ASSERT_FALSE(values);
        EXPECT_EQ(values.error().message(), r.says);
    }
    // A value that is no count where a count is needed, a name taken twice, a parameter named as
    // a series.
    const std::vector<FormulaParameter> half = {{"N", 2.5, 1, 10}};
    // A default of 2.5 used as a count gives the same error, at the same column, as writing 2.5 in
    // the text.
    EXPECT_EQ(std::get<FormulaError>(compileFormula("MA(C,N)", half)).text(), "第1行第6列：N必须是正整数");
    EXPECT_EQ(std::get<FormulaError>(compileFormula("N:=3; C", declared)).text(),
              "第1行第1列：“N”已有含义，不能作为名称");
    // A parameter named after a series field is refused; only the part of the message naming it is
    // checked.
    const std::vector<FormulaParameter> close = {{"C", 1, 0, 2}};
    EXPECT_NE(std::get<FormulaError>(compileFormula("C>1", close)).text().find("参数“C”已有含义"), std::string::npos);
}

// Each text must compile without error. Among them are lower-case and long field names, names in
// Chinese, both kinds of comment, empty statements, a number written with a leading dot, setting
// statements and drawing calls.
TEST(FormulaParser, AcceptsWhatUsersWrite) {
    for (const char* text : {
             "CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)",
             "cross(ma(close,5),ma(close,20)) and vol>2*ma(vol,5)",
             "{金叉} DIF:=EMA(C,12)-EMA(C,26); DEA:=EMA(DIF,9);\nMACD:(DIF-DEA)*2; XG:CROSS(DIF,DEA);",
             "// 放量\nV>1.5*REF(V,1) && C>O",
             "焦点10>焦点30 AND 量比>2 AND 涨跌率<9.9 AND ED30<10 AND 高价20>参考价",
             "NOT(C>O) OR BETWEEN(C,L,H)",
             "A:=.5; C>A;;",
             "N:=10; M:=3; SMA(C,N,M)>REF(C,1)",
             "AMOUNT>100000000",
             // Pasted as they circulate: comments of both kinds, a setting statement, attributes.
             "BACKGROUNDSTYLE(1);\nRSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100; // 未成熟随机值\n"
             "K:SMA(RSV,3,1),COLORWHITE;D:SMA(K,3,1),COLORYELLOW;J:3*K-2*D,COLORMAGENTA,LINETHICK2;",
             "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;",
             "MID:MA(C,20),NODRAW; {中轨} UP:MID+2*STD(C,20),COLOR00FFFF,DOTLINE; DN:MID-2*STD(C,20),POINTDOT;",
             "X:IFELSE(C>O,1,-1),STICK; V>REF(V,1) && C>O",
             "STICKLINE(C>O,C,O,8,0),COLORRED; STICKLINE(C<O,O,C,8,0),COLORCYAN;\n"
             "DRAWTEXT(CROSS(MA(C,5),MA(C,10)),L*0.98,'金叉'),COLORYELLOW; DRAWICON(C>REF(H,1),L,1); C>O",
         }) {
        auto result = compileFormula(text);
        const auto* e = std::get_if<FormulaError>(&result);
        EXPECT_EQ(e, nullptr) << text << ": " << (e ? e->text() : "");
    }
}

}  // namespace
}  // namespace hf::test
