#include <gtest/gtest.h>

#include <filesystem>

#include "chart/store_builder.h"
#include "query/market_lists.h"
#include "store/store.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;

class ListsCli : public ::testing::Test {
protected:
    void SetUp() override {
        test::StoreBuilder b(dir.path());
        auto a = plainDays(5), c = plainDays(5);
        a.back().ReversalCount = 3;
        a.back().ChangeRate = 0.05f;
        c.back().ReversalCount = 1;
        c.back().ChangeRate = -0.02f;
        c[1].SignalCode = 2;
        b.name(Market::Shenzhen, "000001", "平安银行").days(Market::Shenzhen, "000001", a);
        b.name(Market::Shenzhen, "000002", "万科").days(Market::Shenzhen, "000002", c);
        b.name(Market::Shenzhen, "000004", "无数据");
    }
    test::CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(ListsCli, ListAndSignalsWriteTheResultListAndPrintIt) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"list", "sz"},
         "Position\tMarket\tCode\tName\tSortKey\n1\t2\t000001\t平安银行\t0\n2\t2\t000002\t万科\t0\n3\t2\t000004\t无数据\t0\n"},
        {{"list", "sz", "--order", "reversal"},
         "Position\tMarket\tCode\tName\tSortKey\n1\t2\t000002\t万科\t1\n2\t2\t000001\t平安银行\t3\n"},
        {{"list", "sz", "--order", "change"},
         "Position\tMarket\tCode\tName\tSortKey\n1\t2\t000001\t平安银行\t0.05\n2\t2\t000002\t万科\t-0.02\n"},
        {{"signals", "sz"}, "Position\tMarket\tCode\tName\tSortKey\n1\t2\t000002\t万科\t0\n"},
    };
    for (const auto& c : cases) {
        auto run = cli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
        // The file is the one the screens write.
        const Store store(dir.path());
        auto expected = c.args[0] == "signals"
                            ? buildSignalList(store, Market::Shenzhen)
                            : buildMarketList(store, Market::Shenzhen,
                                              c.args.size() == 2 ? ListOrder::NameTable
                                              : c.args[3] == "change" ? ListOrder::ChangeRate
                                                                      : ListOrder::ReversalCount);
        ASSERT_TRUE(writeResultList(dir / "expected.tbl", *expected));
        EXPECT_EQ(test::readBytes(dir / "hfcxtbl.tbl"), test::readBytes(dir / "expected.tbl"));
    }
    EXPECT_EQ(cli({"list", "sz", "--order", "price"}).status, 2);
    EXPECT_EQ(cli({"list", "xx"}).status, 2);
    EXPECT_EQ(cli({"signals"}).status, 2);
}

}  // namespace
}  // namespace hf
