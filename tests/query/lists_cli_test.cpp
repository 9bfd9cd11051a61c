/*
 * Runs the command-line list and signals commands against the Shenzhen store of the ListsCli
 * fixture and checks their exit status, the tab-separated table they print, the result list file
 * they write and their CSV export. Each run's result file is compared byte for byte with one
 * written from the library's own list builders, so the command and the query screens must produce
 * the same file in the same order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "chart/cli_store_fixture.h"
#include "query/market_lists.h"
#include "store/store.h"

namespace hf {
namespace {

// An empty subclass, so these tests get their own suite name while sharing the fixture's directory
// and its cli helper.
class ListsCli : public test::ShenzhenCliTest {};

TEST_F(ListsCli, ListAndSignalsWriteTheResultListAndPrintIt) {
    // Each case pairs the arguments with the exact expected stdout: in reversal order 000004 drops
    // out, and the signals list holds only 000002.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"list", "sz"},
         "Position\tMarket\tCode\tName\tSortKey\n1\t2\t000001\t平安银行\t0\n2\t2\t000002\t万科\t0\n3\t2\t000004\t无数据"
         "\t0\n"},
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
        // Maps the arguments back to the builder call. Two arguments mean name-table order;
        // otherwise the fourth argument picks change rate, and anything else picks reversal count.
        auto expected = c.args[0] == "signals" ? buildSignalList(store, Market::Shenzhen)
                                               : buildMarketList(store, Market::Shenzhen,
                                                                 c.args.size() == 2      ? ListOrder::NameTable
                                                                 : c.args[3] == "change" ? ListOrder::ChangeRate
                                                                                         : ListOrder::ReversalCount);
        ASSERT_TRUE(writeResultList(dir / "expected.tbl", *expected));
        EXPECT_EQ(test::readBytes(dir / "hfcxtbl.tbl"), test::readBytes(dir / "expected.tbl"));
    }
    // An unknown order, an unknown market and a missing market each end with status 2.
    EXPECT_EQ(cli({"list", "sz", "--order", "price"}).status, 2);
    EXPECT_EQ(cli({"list", "xx"}).status, 2);
    EXPECT_EQ(cli({"signals"}).status, 2);
}

// A stock whose newest day has no change (its first day of trading) is listed last with "—",
// and its exported cells stay empty.
TEST_F(ListsCli, AbsentChangeIsListedLastWithADashAndAnEmptyCell) {
    auto first = test::plainDays(1);
    // A single day is the stock's first day of trading, so it has no change. Its close of 9870
    // shows as 9.87 in the export.
    first[0].Close = 9870;
    test::StoreBuilder(dir.path()).days(Market::Shenzhen, "000004", first);
    const auto csv = dir / "list.csv";
    const auto run = cli({"list", "sz", "--order", "change", "--csv", csv.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Position\tMarket\tCode\tName\tSortKey\n1\t2\t000001\t平安银行\t0.05\n2\t2\t000002\t万科\t-0.02\n"
              "3\t2\t000004\t无数据\t—\n");
    const auto bytes = test::readBytes(csv);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Both the sort key cell and the change cell stay empty in the CSV row, and the code is
    // written in its ="..." form.
    EXPECT_NE(text.find("\r\n深,=\"000004\",无数据,,20000001,9.87,\r\n"), std::string::npos) << text;
}

// The exported list names its sort key in the title row after the name; a list in name table
// order has no key column.
TEST_F(ListsCli, ExportedListTitlesItsSortKey) {
    const struct {
        const char* order;
        const char* titles;
    } cases[] = {
        {"name", "\xEF\xBB\xBF市场,代码,名称,日期,"},
        {"change", "\xEF\xBB\xBF市场,代码,名称,涨跌率,日期,"},
        {"reversal", "\xEF\xBB\xBF市场,代码,名称,反转数,日期,"},
        {"volume", "\xEF\xBB\xBF市场,代码,名称,量比,日期,"},
    };
    for (const auto& c : cases) {
        const auto csv = dir / (std::string(c.order) + ".csv");
        const auto run = cli({"list", "sz", "--order", c.order, "--csv", csv.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto bytes = test::readBytes(csv);
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // rfind from position 0 can only match at the start, so this checks that the file begins
        // with the expected title row.
        EXPECT_EQ(text.rfind(c.titles, 0), 0u) << c.order << ": " << text.substr(0, text.find('\n'));
    }
}

}  // namespace
}  // namespace hf
