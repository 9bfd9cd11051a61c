// The formula book file (hfgs.txt): its exact layout, what reads back, and the use cases that
// keep it.
#include <gtest/gtest.h>

#include "formula/formula_library.h"
#include "store/formula_texts.h"
#include "store/startup.h"
#include "support/temp_dir.h"

namespace hf::test {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    const auto bytes = readBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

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
    EXPECT_EQ(*back, formulas);
}

// Parameters stand on their own lines after the name; only a book that has some takes the
// second header, so a book without parameters stays as it was.
TEST(FormulaBook, ParametersLayout) {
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
        EXPECT_EQ(r.error().kind, Error::Kind::BadFormat);
        EXPECT_NE(r.error().message().find("第" + std::to_string(b.line) + "行"), std::string::npos)
            << r.error().message();
    }
}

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

    const auto bad = saveFormulaText(app, "坏", "MA(C)", false);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "第1行第1列：MA需要2个参数");
    EXPECT_FALSE(saveFormulaText(app, "a]b", "C>1", false));
    EXPECT_FALSE(saveFormulaText(app, "", "C>1", false));

    ASSERT_TRUE(deleteFormulaText(app, "放量"));
    const auto gone = deleteFormulaText(app, "放量");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message(), "没有名为“放量”的公式");
    EXPECT_EQ(fileText(app / kFormulaTextsFileName), "# 禾丰公式 1\n\n[金叉]\n  CROSS(MA(C,5),MA(C,20))\n");
}

}  // namespace
}  // namespace hf::test
