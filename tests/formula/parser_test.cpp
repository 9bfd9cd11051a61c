// What the parser refuses, where, and in which words.
#include <gtest/gtest.h>

#include "formula_test_support.h"

namespace hf::test {
namespace {

struct ErrorCase {
    std::string formula;
    std::string text;  // the whole sentence shown under the editor
};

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

TEST(FormulaParser, ErrorTable) {
    for (const ErrorCase& c : kErrors) {
        auto result = compileFormula(c.formula);
        const auto* e = std::get_if<FormulaError>(&result);
        ASSERT_NE(e, nullptr) << c.formula;
        EXPECT_EQ(e->text(), c.text) << c.formula;
    }
}

// Formulas as users write them.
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
         }) {
        auto result = compileFormula(text);
        const auto* e = std::get_if<FormulaError>(&result);
        EXPECT_EQ(e, nullptr) << text << ": " << (e ? e->text() : "");
    }
}

}  // namespace
}  // namespace hf::test
