/*
 * Drives the command-line program end to end against a temporary app directory and checks its exit
 * status, stdout, stderr and the files it leaves behind. The fixture builds a Shanghai name table
 * of three stocks, an empty Shenzhen one, and day files of 10, 10 and 3 records. It also stores a
 * formula library holding a reversal formula and a formula with no conditions. Each test runs the
 * CLI through cli(), which points it at that directory. Refused runs are checked to leave day
 * files, the result list and the formula library as they were.
 */
#include <gtest/gtest.h>

#include "query/formula_codec.h"
#include "query/formula_record.h"
#include "query/formula_refusal_cases.h"
#include "query/result_list.h"
#include "query/screening_store_fixture.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

class ScreeningCli : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}, {"600002", "乙"}, {"600003", "丙"}});
        test::writeNames(dir.path(), Market::Shenzhen, {});
        auto days = test::plainDays(10);
        // Records 8 and 10 of 600001 get a reversal count above the formula's 5, and record 3
        // carries an old mark that a screen run must clear.
        days[7].ReversalCount = 9;
        days[9].ReversalCount = 9;
        for (auto& d : days) d.FocusPrice3 = 10;  // ED3 of 0 on its line: a value
        days[2].ScreenMark = 1;
        test::writeDays(dir.path(), Market::Shanghai, "600001", days);
        test::writeDays(dir.path(), Market::Shanghai, "600002", test::plainDays(10));
        test::writeDays(dir.path(), Market::Shanghai, "600003", test::plainDays(3));

        Formula reversal = Formula::defaults();  // 反转数 共有 1 天 大于 5, ED值1 ED3 小于 0
        reversal[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
        reversal[ConditionId::EdValue1] = {.on = true, .compare = Compare::Less, .left = "ED3", .number = 0};
        reversal[GroupId::Ed].dayCount = 4;  // the window follows the day counts
        FormulaRecord r;
        fillRecord(r, reversal, "反转");
        // Formulas are stored by number: this one is 1 and the next is 2, which is what --number
        // selects and the order the listing prints.
        ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
        FormulaRecord none;
        fillRecord(none, Formula::defaults(), "全部");
        ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 2, none).ok());
    }
    test::CliRun cli(std::vector<std::string> args) {
        // Every run gets --appdir first, so the CLI works on the temporary directory the fixture
        // filled.
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(ScreeningCli, FormulasInWords) {
    const auto run = cli({"formulas"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each line gives the number, the name and the conditions in words joined by "; ", and a
    // formula with no condition on prints a placeholder.
    EXPECT_EQ(run.out,
              "Number\tName\tConditions\n"
              "1\t反转\t反转数 共有 1 天 大于 5; ED值1 ED3 小于 0\n"
              "2\t全部\t(无条件)\n");
}

TEST_F(ScreeningCli, ScreenMarksListsAndPrints) {
    const auto run = cli({"screen", "sh", "--formula", "反转"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only 600001 is listed, with the dates of records 8 and 10; the other two stocks have no
    // raised reversal count.
    EXPECT_EQ(run.out, "Code\tName\tHitDates\n600001\t甲\t20240108,20240110\n");
    const auto days = test::readDays(dir.path(), Market::Shanghai, "600001");
    std::vector<int> marked;
    for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i].ScreenMark > 0) marked.push_back(static_cast<int>(i) + 1);
    // The old mark on record 3 is gone and only the two hits carry marks, so the run clears old
    // marks before it marks.
    EXPECT_EQ(marked, (std::vector<int>{8, 10}));
    const auto list = readResultList(dir / kResultListFileName);
    ASSERT_EQ(list->size(), 1u);

    // With no conditions every record in the window hits: a window of 2 covers each stock's last
    // two records, so 600003's three days give 20240102 and 20240103.
    const auto all = cli({"screen", "sh", "--number", "2", "--window", "2"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out,
              "Code\tName\tHitDates\n600001\t甲\t20240109,20240110\n600002\t乙\t20240109,20240110\n"
              "600003\t丙\t20240102,20240103\n");
}

TEST_F(ScreeningCli, Errors) {
    struct Row {
        std::vector<std::string> args;
        int status;
    };
    // Rows expecting 2 are malformed or conflicting arguments: no formula choice, both --formula
    // and --number, an unknown market, a non-numeric window. Rows expecting 1 parse but are
    // refused: formula 3 absent, an unknown name, window 256.
    const Row rows[] = {
        {{"screen", "sh"}, 2},
        {{"screen", "sh", "--formula", "反转", "--number", "1"}, 2},
        {{"screen", "xx", "--number", "1"}, 2},
        {{"screen", "sh", "--number", "3"}, 1},
        {{"screen", "sh", "--formula", "无此公式"}, 1},
        {{"screen", "sh", "--number", "1", "--window", "256"}, 1},
        {{"screen", "sh", "--number", "1", "--window", "abc"}, 2},
    };
    // Byte copy of a day file that already carries a mark, so any write a refused run made to it
    // would show.
    const auto before = test::readBytes(dir / "shdata" / "600001.day");
    for (const Row& r : rows) {
        const auto run = cli(r.args);
        EXPECT_EQ(run.status, r.status) << r.args.back() << ": " << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(test::readBytes(dir / "shdata" / "600001.day"), before);
    EXPECT_FALSE(fs::exists(dir / kResultListFileName));
}

// The same refusals the screen shows, word for word, printed by the CLI.
TEST(ScreeningCliRefusals, SameMessageAsTheScreen) {
    for (const test::RefusalCase& c : test::refusalCases()) {
        test::TempDir dir;
        test::writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}});
        test::writeDays(dir.path(), Market::Shanghai, "600001", test::plainDays(10));
        const auto file = dir / kFormulaFileName;
        c.setup(file);
        std::vector<std::string> args = {"--appdir", dir.path().string()};
        args.insert(args.end(), c.cliArgs.begin(), c.cliArgs.end());
        const auto run = test::runCli(args);
        // The message must appear as a whole line behind the CLI's prefix, worded exactly as
        // expectedText builds it for this case's file.
        EXPECT_NE(run.err.find("hefeng-cli: " + test::expectedText(c, file) + "\n"), std::string::npos)
            << c.name << ": " << run.err;
        // A damaged file still lists what it holds; a refused run writes nothing.
        EXPECT_EQ(run.status, c.screenStep == test::ScreenStep::Open ? 0 : 1) << c.name;
        EXPECT_FALSE(fs::exists(dir / kResultListFileName)) << c.name;
    }
}

TEST_F(ScreeningCli, FormulasListsAMissingFileAsEmptyWithoutCreatingIt) {
    fs::remove(dir / kFormulaFileName);
    const auto run = cli({"formulas"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Number\tName\tConditions\n");
    EXPECT_FALSE(fs::exists(dir / kFormulaFileName));
}

TEST_F(ScreeningCli, DeleteMovesTheLaterFormulasUp) {
    FormulaRecord third;
    fillRecord(third, Formula::defaults(), "第三");
    ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 3, third).ok());
    const auto before = test::readBytes(dir / kFormulaFileName);
    const auto run = cli({"formulas", "delete", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The expected file keeps the first 743 bytes and everything from byte 1486 on, dropping the
    // second slice so the third formula moves up.
    std::vector<std::byte> want(before.begin(), before.begin() + 743);
    want.insert(want.end(), before.begin() + 2 * 743, before.end());
    EXPECT_EQ(test::readBytes(dir / kFormulaFileName), want);
    EXPECT_EQ(cli({"formulas"}).out,
              "Number\tName\tConditions\n"
              "1\t反转\t反转数 共有 1 天 大于 5; ED值1 ED3 小于 0\n"
              "2\t第三\t(无条件)\n");

    // After the delete only two formulas remain, so number 3 is missing and is refused with status
    // 1 and a message naming the number.
    const auto missing = cli({"formulas", "delete", "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "hefeng-cli: 公式库中没有第3个公式\n");
    // Zero is rejected as an argument with status 2 rather than looked up, and neither refused
    // delete touches the file.
    EXPECT_EQ(cli({"formulas", "delete", "0"}).status, 2);
    EXPECT_EQ(test::readBytes(dir / kFormulaFileName), want);
}

}  // namespace
}  // namespace hf
