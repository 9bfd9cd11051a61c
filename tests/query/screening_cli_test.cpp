#include <gtest/gtest.h>

#include "query/formula_codec.h"
#include "query/formula_record.h"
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
        days[7].ReversalCount = 9;
        days[9].ReversalCount = 9;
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
        ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
        FormulaRecord none;
        fillRecord(none, Formula::defaults(), "全部");
        ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 2, none).ok());
    }
    test::CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(ScreeningCli, FormulasInWords) {
    const auto run = cli({"formulas"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Number\tName\tConditions\n"
                       "1\t反转\t反转数 共有 1 天 大于 5; ED值1 ED3 小于 0\n"
                       "2\t全部\t(无条件)\n");
}

TEST_F(ScreeningCli, ScreenMarksListsAndPrints) {
    const auto run = cli({"screen", "sh", "--formula", "反转"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Code\tName\tHitDates\n600001\t甲\t20240108,20240110\n");
    const auto days = test::readDays(dir.path(), Market::Shanghai, "600001");
    std::vector<int> marked;
    for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i].ScreenMark > 0) marked.push_back(static_cast<int>(i) + 1);
    EXPECT_EQ(marked, (std::vector<int>{8, 10}));
    const auto list = readResultList(dir / kResultListFileName);
    ASSERT_EQ(list->size(), 1u);

    const auto all = cli({"screen", "sh", "--number", "2", "--window", "2"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "Code\tName\tHitDates\n600001\t甲\t20240109,20240110\n600002\t乙\t20240109,20240110\n"
                       "600003\t丙\t20240102,20240103\n");
}

TEST_F(ScreeningCli, Errors) {
    struct Row {
        std::vector<std::string> args;
        int status;
    };
    const Row rows[] = {
        {{"screen", "sh"}, 2},
        {{"screen", "sh", "--formula", "反转", "--number", "1"}, 2},
        {{"screen", "xx", "--number", "1"}, 2},
        {{"screen", "sh", "--number", "3"}, 1},
        {{"screen", "sh", "--formula", "无此公式"}, 1},
        {{"screen", "sh", "--number", "1", "--window", "256"}, 1},
        {{"screen", "sh", "--number", "1", "--window", "abc"}, 2},
    };
    const auto before = test::readBytes(dir / "shdata" / "600001.day");
    for (const Row& r : rows) {
        const auto run = cli(r.args);
        EXPECT_EQ(run.status, r.status) << r.args.back() << ": " << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(test::readBytes(dir / "shdata" / "600001.day"), before);
    EXPECT_FALSE(fs::exists(dir / kResultListFileName));
}

}  // namespace
}  // namespace hf
