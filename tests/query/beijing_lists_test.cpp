// The Beijing market in the lists, the screening, the jump list and the watch list, beside the
// other two: market number 3 in the result list, bj on the command line.
#include <gtest/gtest.h>

#include "chart/cli_store_fixture.h"
#include "query/result_list.h"
#include "store/record_file.h"
#include "store/store.h"
#include "watch/watch_lists.h"

namespace hf {
namespace {

class BeijingCli : public test::ShenzhenCliTest {
protected:
    void SetUp() override {
        test::ShenzhenCliTest::SetUp();
        auto s = test::plainDays(5), b = test::plainDays(5), n = test::plainDays(5);
        b.back().ReversalCount = 2;
        b[2].SignalFlag = 1;
        n.back().ReversalCount = 7;
        test::StoreBuilder builder(dir.path());
        builder.name(Market::Shanghai, "600000", "浦发银行").days(Market::Shanghai, "600000", s);
        builder.name(Market::Beijing, "430047", "诺思兰德").days(Market::Beijing, "430047", b);
        builder.name(Market::Beijing, "920001", "纬达光电").days(Market::Beijing, "920001", n);
    }
    static std::vector<std::pair<int, std::string>> marketsAndCodes(const std::vector<ResultRecord>& records) {
        std::vector<std::pair<int, std::string>> out;
        for (const ResultRecord& r : records) out.emplace_back(static_cast<int>(r.market), r.codeText());
        return out;
    }
    std::vector<std::pair<int, std::string>> listed() {
        return marketsAndCodes(*readResultList(dir / kResultListFileName));
    }
    std::vector<StockDayRecord> daysOf(Market market, const std::string& code) {
        auto file = DayFile::open(*Store(dir.path()).dayFilePath(market, code), RecordFile::Access::ReadOnly);
        return *file->readRange(1, file->count());
    }
};

TEST_F(BeijingCli, ListsAndSignalsOfBeijing) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"list", "bj"},
         "Position\tMarket\tCode\tName\tSortKey\n1\t3\t430047\t诺思兰德\t0\n2\t3\t920001\t纬达光电\t0\n"},
        {{"list", "bj", "--order", "reversal"},
         "Position\tMarket\tCode\tName\tSortKey\n1\t3\t430047\t诺思兰德\t2\n2\t3\t920001\t纬达光电\t7\n"},
        {{"signals", "bj"}, "Position\tMarket\tCode\tName\tSortKey\n1\t3\t430047\t诺思兰德\t0\n"},
        {{"names", "bj"}, ""},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out) << c.args[0];
        }
    }
    EXPECT_NE(cli({"names", "bj"}).out.find("430047"), std::string::npos);
    EXPECT_EQ(cli({"days", "bj", "430047", "--last", "1"}).status, 0);
    EXPECT_EQ(cli({"days", "bj", "sh430047"}).status, 2);
}

// One screening of the Beijing market marks its day files only and lists its stocks as market 3;
// the other markets' files are left byte for byte.
TEST_F(BeijingCli, ScreeningOfBeijing) {
    const auto shBefore = test::readBytes(dir / "shdata" / "600000.day");
    const auto szBefore = test::readBytes(dir / "szdata" / "000001.day");
    const auto run = cli({"screen", "bj", "--expr", "C>0", "--window", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listed(), (std::vector<std::pair<int, std::string>>{{3, "430047"}, {3, "920001"}}));
    const auto marked = daysOf(Market::Beijing, "430047");
    EXPECT_EQ(marked.back().ScreenMark, 1.0f);
    EXPECT_EQ(marked.front().ScreenMark, 0.0f);
    EXPECT_EQ(test::readBytes(dir / "shdata" / "600000.day"), shBefore);
    EXPECT_EQ(test::readBytes(dir / "szdata" / "000001.day"), szBefore);
}

// The jump list finds a Beijing stock by its code and by its pinyin initials; the watch list
// holds stocks of the three markets and shows them in one result list.
TEST_F(BeijingCli, JumpAndWatchListAcrossThreeMarkets) {
    EXPECT_EQ(cli({"find", "430047"}).out, "Market\tCode\tName\nbj\t430047\t诺思兰德\n");
    EXPECT_EQ(cli({"find", "nsld"}).out, "Market\tCode\tName\nbj\t430047\t诺思兰德\n");
    EXPECT_EQ(cli({"find", "92"}).out, "Market\tCode\tName\nbj\t920001\t纬达光电\n");
    for (const auto& [market, code] : std::vector<std::pair<std::string, std::string>>{
             {"bj", "430047"}, {"sh", "600000"}, {"sz", "000002"}, {"bj", "920001"}})
        EXPECT_EQ(cli({"watch", "add", market, code}).status, 0) << code;
    EXPECT_EQ(cli({"watch", "add", "bj", "bj430047"}).out, "已在自选股中\tbj430047\n");
    EXPECT_EQ(cli({"watch", "show"}).out,
              "Position\tMarket\tCode\tName\n1\tbj\t430047\t诺思兰德\n2\tsh\t600000\t浦发银行\n3\tsz\t000002\t万科\n"
              "4\tbj\t920001\t纬达光电\n");
    const auto watched = buildWatchResultList(Store(dir.path()));
    ASSERT_TRUE(watched);
    EXPECT_EQ(marketsAndCodes(*watched),
              (std::vector<std::pair<int, std::string>>{{3, "430047"}, {1, "600000"}, {2, "000002"}, {3, "920001"}}));
}

}  // namespace
}  // namespace hf
