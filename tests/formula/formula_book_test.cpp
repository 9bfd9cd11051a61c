// The formula book file (hfgs.txt): its exact layout, what reads back, and the use cases that
// keep it.
#include <gtest/gtest.h>

#include <limits>

#include "formula/formula_library.h"
#include "formula/parameters.h"
#include "store/formula_texts.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;

// Reads the file's raw bytes into a string, so line endings are compared exactly as written.
std::string fileText(const fs::path& path) {
    const auto bytes = readBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Layout version 1: a header line, then a blank line, then "[name]" for each formula with each
// text line indented by two spaces. Blank lines become "  ", and lines already indented keep their
// spaces after the two added ones. Lines starting with "[" stay text because of the indent, and a
// blank line separates formulas.
TEST(FormulaBook, ExactLayout) {
    const std::vector<FormulaText> formulas = {
        {"金叉放量", "CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)"},
        {"MACD变体", "DIF:EMA(C,8)-EMA(C,21);\n\n  DEA:EMA(DIF,5); {注释 [x]}\n[not a name]"},
    };
    const std::string expected =
        "# 禾丰公式 1\n"
        "\n"
        "[金叉放量]\n"
        "  CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)\n"
        "\n"
        "[MACD变体]\n"
        "  DIF:EMA(C,8)-EMA(C,21);\n"
        "  \n"
        "    DEA:EMA(DIF,5); {注释 [x]}\n"
        "  [not a name]\n";
    EXPECT_EQ(formulaTextsFile(formulas), expected);
    auto back = parseFormulaTexts(expected, "hfgs.txt");
    ASSERT_TRUE(back);
    // Reading strips exactly two spaces per line, so the inner indent, the empty line and the
    // bracketed text line come back unchanged.
    EXPECT_EQ(*back, formulas);
}

// Parameters stand on their own lines after the name; only a book that has some takes the
// second header, so a book without parameters stays as it was.
TEST(FormulaBook, ParametersLayout) {
    // A book with any parameters gets header 2 and one "参数 name default min max" line per
    // parameter, before the indented text. Numbers are written without trailing zeros, e.g. 40.5
    // and 100.
    const std::vector<FormulaText> formulas = {
        {"KDJ", "RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\nK:SMA(RSV,M1,1);", {{"N", 9, 1, 100}, {"M1", 3, 2, 40.5}}},
        {"无参数", "C>O"},
    };
    const std::string expected =
        "# 禾丰公式 2\n"
        "\n"
        "[KDJ]\n"
        "参数 N 9 1 100\n"
        "参数 M1 3 2 40.5\n"
        "  RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\n"
        "  K:SMA(RSV,M1,1);\n"
        "\n"
        "[无参数]\n"
        "  C>O\n";
    EXPECT_EQ(formulaTextsFile(formulas), expected);
    auto back = parseFormulaTexts(expected, "hfgs.txt");
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, formulas);

    // Each bad parameter line is the file's third line, so every error must name 第3行 and contain
    // the expected phrase. A lowercase name, a non-number, inf, a default outside [min, max] and
    // too few fields are all refused.
    struct Bad {
        const char* line;
        const char* says;
    };
    for (const Bad& b : std::vector<Bad>{
             {"参数 N 9 1", "参数行应为"},
             {"参数 n 9 1 100", "参数行应为"},
             {"参数 N nine 1 100", "参数行应为"},
             {"参数 N 0 1 100", "缺省值不在最小值和最大值之间"},
             {"参数 N inf 1 100", "参数行应为"},
         }) {
        const std::string file = "# 禾丰公式 2\n[F]\n" + std::string(b.line) + "\n  C>O\n";
        const auto read = parseFormulaTexts(file, "hfgs.txt");
        ASSERT_FALSE(read) << b.line;
        EXPECT_NE(read.error().message().find("第3行"), std::string::npos) << read.error().message();
        EXPECT_NE(read.error().message().find(b.says), std::string::npos) << read.error().message();
    }
    // After the text has begun a parameter line is a stray line.
    EXPECT_FALSE(parseFormulaTexts("# 禾丰公式 2\n[F]\n  C>O\n参数 N 9 1 100\n", "hfgs.txt"));
}

// CRLF files read like LF files, and a formula's indented lines join with "\n": "  C>1" and "  AND
// O>1" give "C>1\nAND O>1".
TEST(FormulaBook, ReadsCrLfAndRefusesStrayLines) {
    auto crlf = parseFormulaTexts("# 禾丰公式 1\r\n\r\n[A]\r\n  C>1\r\n  AND O>1\r\n", "hfgs.txt");
    ASSERT_TRUE(crlf);
    EXPECT_EQ(*crlf, (std::vector<FormulaText>{{"A", "C>1\nAND O>1"}}));

    struct Bad {
        const char* file;
        std::size_t line;
    };
    for (const Bad& b : {Bad{"# 禾丰公式 1\n  C>1\n", 2}, Bad{"[A]\n  C\nC>1\n", 3}, Bad{"[]\n", 1}, Bad{"[A]]\n", 1},
                         Bad{"x\n", 1}}) {
        auto r = parseFormulaTexts(b.file, "/d/hfgs.txt");
        ASSERT_FALSE(r) << b.file;
        // Every refusal here is of kind BadFormat, whatever line it names.
        EXPECT_EQ(r.error().kind, Error::Kind::BadFormat);
        EXPECT_NE(r.error().message().find("第" + std::to_string(b.line) + "行"), std::string::npos)
            << r.error().message();
    }
}

// Full save cycle in a fresh store. Listing a store without a book gives an empty list and writes
// nothing. Saves append in order, trailing CRLF blank lines are dropped, and a name already taken
// needs the replace flag.
TEST(FormulaBook, AddShowReplaceDelete) {
    TempDir dir;
    const fs::path app = dir / "app";
    ASSERT_TRUE(prepareStore(app).empty());
    auto empty = listFormulaTexts(app);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(fs::exists(app / kFormulaTextsFileName));  // reading creates nothing

    ASSERT_TRUE(saveFormulaText(app, "放量", "V>2*MA(V,5)\r\n\r\n", false));
    ASSERT_TRUE(saveFormulaText(app, "金叉", "CROSS(MA(C,5),MA(C,20))", false));
    EXPECT_EQ(fileText(app / kFormulaTextsFileName),
              "# 禾丰公式 1\n\n[放量]\n  V>2*MA(V,5)\n\n[金叉]\n  CROSS(MA(C,5),MA(C,20))\n");

    const auto taken = saveFormulaText(app, "放量", "V>3*MA(V,5)", false);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message(), "公式“放量”已经存在");
    ASSERT_TRUE(saveFormulaText(app, "放量", "V>3*MA(V,5)", true));
    EXPECT_EQ(findFormulaText(app, "放量")->text, "V>3*MA(V,5)");

    // The text is compiled before saving, so "MA(C)" is refused with the compiler's sentence.
    // Names containing "]" and empty names are refused too.
    const auto bad = saveFormulaText(app, "坏", "MA(C)", false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "第1行第1列：MA需要2个参数");
    EXPECT_FALSE(saveFormulaText(app, "a]b", "C>1", false));
    EXPECT_FALSE(saveFormulaText(app, "", "C>1", false));

    ASSERT_TRUE(deleteFormulaText(app, "放量"));
    // A second delete of the same name fails with a sentence naming it.
    const auto gone = deleteFormulaText(app, "放量");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message(), "没有名为“放量”的公式");
    EXPECT_EQ(fileText(app / kFormulaTextsFileName), "# 禾丰公式 1\n\n[金叉]\n  CROSS(MA(C,5),MA(C,20))\n");
}

// A formula saved with parameters: the book's exact bytes, read back equal; a replace keeps the
// new parameters whole; refused definitions leave the book as it was.
TEST(FormulaBook, SavesParametersExactly) {
    // Saving a formula with parameters rewrites the whole book under header 2, including the
    // earlier formula that has none. The trailing "\r\n" in the text is removed, as
    // normalizedFormulaText does.
    TempDir dir;
    const fs::path app = dir / "app";
    ASSERT_TRUE(prepareStore(app).empty());
    ASSERT_TRUE(saveFormulaText(app, "放量", "V>2*MA(V,5)", false));
    const FormulaText kdj{"我的KDJ",
                          "RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\nK:SMA(RSV,M1,1);\r\n",
                          {{"N", 9, 1, 100}, {"M1", 3, 0.5, 40.25}}};
    auto saved = saveFormulaText(app, kdj, false);
    ASSERT_TRUE(saved) << saved.error().message();
    const std::string expected =
        "# 禾丰公式 2\n\n[放量]\n  V>2*MA(V,5)\n\n[我的KDJ]\n参数 N 9 1 100\n参数 M1 3 0.5 40.25\n"
        "  RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\n  K:SMA(RSV,M1,1);\n";
    EXPECT_EQ(fileText(app / kFormulaTextsFileName), expected);
    auto back = findFormulaText(app, "我的KDJ");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parameters, kdj.parameters);
    EXPECT_EQ(back->text, normalizedFormulaText(kdj.text));

    struct Refused {
        FormulaText formula;
        const char* says;
    };
    // Each refusal is checked against its exact sentence. A parameter list is refused for a
    // duplicate name, a lowercase name, an infinite bound, a default outside its range, or a name
    // with a meaning already (VOL). A text is refused when it redefines a parameter name or uses
    // an unknown one.
    for (const Refused& r : std::vector<Refused>{
             {{"我的KDJ", "MA(C,N)", {{"N", 5, 1, 10}}}, "公式“我的KDJ”已经存在"},
             {{"新", "MA(C,N)", {{"N", 5, 1, 10}, {"N", 6, 1, 10}}}, "参数N定义了两次"},
             {{"新", "MA(C,N)", {{"N", 0, 1, 10}}}, "参数N的缺省值必须在最小值1与最大值10之间"},
             {{"新", "MA(C,N)", {{"n", 5, 1, 10}}},
              "参数名称“n”不能用：只能用英文字母、数字和“_”，不以数字开头，最多16个字符"},
             {{"新", "MA(C,N)", {{"N", 5, 1, std::numeric_limits<double>::infinity()}}}, "参数N的数值必须是有限的数"},
             {{"新", "VOL>N", {{"VOL", 5, 1, 10}, {"N", 5, 1, 10}}}, "参数“VOL”已有含义，不能作为参数名称"},
             {{"新", "N:=C; N", {{"N", 5, 1, 10}}}, "第1行第1列：“N”已有含义，不能作为名称"},
             {{"新", "MA(C,M)", {{"N", 5, 1, 10}}}, "第1行第6列：未知的名称“M”"},
         }) {
        const auto s = saveFormulaText(app, r.formula, false);
        ASSERT_FALSE(s) << r.says;
        EXPECT_EQ(s.error().message(), r.says);
    }
    // None of the refused saves touched the book's bytes.
    EXPECT_EQ(fileText(app / kFormulaTextsFileName), expected);

    // A replace swaps the whole parameter list: N and M1 are gone and only P remains.
    ASSERT_TRUE(saveFormulaText(app, FormulaText{"我的KDJ", "MA(C,P)", {{"P", 2, 1, 3}}}, true));
    EXPECT_EQ(findFormulaText(app, "我的KDJ")->parameters, (std::vector<FormulaParameter>{{"P", 2, 1, 3}}));
    // The last formula with parameters gone: the book goes back to the first layout.
    ASSERT_TRUE(deleteFormulaText(app, "我的KDJ"));
    EXPECT_EQ(fileText(app / kFormulaTextsFileName), "# 禾丰公式 1\n\n[放量]\n  V>2*MA(V,5)\n");
}

// The command line's definitions and the screen's table cells: what they read, what they refuse.
TEST(FormulaBook, ParameterDefinitionsFromTextAndCells) {
    using P = std::vector<FormulaParameter>;
    // Definitions as typed on the command line. Names are trimmed and uppercased (m1 becomes M1),
    // ";" separates definitions and may also end the list, and numbers take exponents (1e3 is
    // 1000).
    struct Case {
        const char* text;
        P parameters;
        const char* says;  // empty: accepted
    };
    for (const Case& c : std::vector<Case>{
             {"", {}, ""},
             {"  ", {}, ""},
             {"N=9,1,100", {{"N", 9, 1, 100}}, ""},
             {" m1 = 3 , 1 , 30 ; N=9,1,100;", {{"M1", 3, 1, 30}, {"N", 9, 1, 100}}, ""},
             {"X=-0.5,-1,1e3", {{"X", -0.5, -1, 1000}}, ""},
             {"N=9,1", {}, "参数定义“N=9,1”应写成“名称=缺省值,最小值,最大值”"},
             {"N9,1,100", {}, "参数定义“N9,1,100”应写成“名称=缺省值,最小值,最大值”"},
             {"=9,1,100", {}, "缺少参数名称"},
             {"N=9,a,100", {}, "参数N的最小值“a”不是数"},
             {"N=nan,1,100", {}, "参数N的缺省值“nan”不是数"},
             {"N=9,10,1", {}, "参数N的缺省值必须在最小值10与最大值1之间"},
             {"1N=9,1,100", {}, "参数名称“1N”不能用：只能用英文字母、数字和“_”，不以数字开头，最多16个字符"},
             {"N=1,1,2;N=1,1,2", {}, "参数N定义了两次"},
         }) {
        const auto read = parseParameterDefinitions(c.text);
        if (std::string(c.says).empty()) {
            ASSERT_TRUE(read) << c.text << ": " << read.error().message();
            EXPECT_EQ(*read, c.parameters) << c.text;
            // Writing the parsed list back as text and parsing it again gives the same parameters.
            EXPECT_EQ(parseParameterDefinitions(parameterDefinitionsText(*read)).value(), *read) << c.text;
        } else {
            ASSERT_FALSE(read) << c.text;
            EXPECT_EQ(read.error().message(), c.says) << c.text;
        }
    }

    // Table cells are trimmed and uppercased, and rows that are wholly blank are skipped. Error
    // row numbers still count those rows, so the third row below is 参数表第3行.
    const std::vector<ParameterCells> rows = {{"n", "9", "1", "100"}, {"", " ", "", ""}, {" M2 ", "3", "0.5", "30"}};
    auto cells = parametersFromCells(rows);
    ASSERT_TRUE(cells) << cells.error().message();
    EXPECT_EQ(*cells, (P{{"N", 9, 1, 100}, {"M2", 3, 0.5, 30}}));
    // Cells written back show numbers plainly, 9 as "9" and 0.5 as "0.5", with names already
    // uppercased.
    EXPECT_EQ(parameterCells(*cells), (std::vector<ParameterCells>{{"N", "9", "1", "100"}, {"M2", "3", "0.5", "30"}}));
    const std::vector<ParameterCells> bad = {{"N", "9", "1", "100"}, {"", "", "", ""}, {"M", "3", "", "30"}};
    EXPECT_EQ(parametersFromCells(bad).error().message(), "参数表第3行：参数M的最小值“”不是数");
    const std::vector<ParameterCells> twice = {{"N", "9", "1", "100"}, {"n", "3", "1", "30"}};
    // Names are compared after uppercasing, so "n" in row 2 duplicates "N" in row 1.
    EXPECT_EQ(parametersFromCells(twice).error().message(), "参数表第2行：参数N定义了两次");
    const std::vector<ParameterCells> unnamed = {{"", "9", "1", "100"}};
    EXPECT_EQ(parametersFromCells(unnamed).error().message(), "参数表第1行：缺少参数名称");
}

}  // namespace
}  // namespace hf::test
