#include <gtest/gtest.h>

#include <limits>

#include "chart/chart_session.h"
#include "chart/day_panel.h"
#include "chart/day_window.h"
#include "chart/store_builder.h"
#include "query/market_lists.h"
#include "store/security_code.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

TEST(DayWindow, StepsTable) {
    // Each case: day count, then the steps ('E' earlier, 'L' later) and the window's last
    // record after each step, starting from the newest window.
    struct Case {
        std::int64_t count;
        std::int64_t firstLast;
        std::string steps;
        std::vector<std::int64_t> lasts;
    };
    const Case cases[] = {
        {100, 100, "EELE", {60, 60, 100, 60}},
        {250, 250, "EEEEEE", {210, 170, 130, 90, 60, 60}},
        {250, 250, "EEEEELLLLLL", {210, 170, 130, 90, 60, 100, 140, 180, 220, 250, 250}},
        {30, 30, "ELE", {30, 30, 30}},
        {60, 60, "EL", {60, 60}},
        {61, 61, "EL", {60, 61}},
        {1, 1, "EL", {1, 1}},
    };
    for (const Case& c : cases) {
        DaySpan span = newestWindow(c.count);
        EXPECT_EQ(span.last(), c.firstLast) << c.count;
        EXPECT_EQ(span.shown, std::min<std::int64_t>(c.count, 60));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            span = c.steps[i] == 'E' ? earlierWindow(span.first, c.count) : laterWindow(span.first, c.count);
            EXPECT_EQ(span.last(), c.lasts[i]) << c.count << " step " << i << " " << c.steps;
            EXPECT_EQ(span.shown, std::min<std::int64_t>(c.count, 60));
            EXPECT_EQ(span.first, span.last() - span.shown + 1);
        }
    }
    EXPECT_EQ(newestWindow(100), (DaySpan{41, 60}));
}

TEST(DayWindow, ClickSelectsTheDayUnderThePointer) {
    const struct {
        double x;
        std::int64_t shown;
        std::int64_t day;
    } cases[] = {{100, 60, 1}, {214, 60, 1}, {215, 60, 2},    {0, 60, 1},      {-500, 60, 1}, {24, 60, 1},
                 {405, 60, 3}, {404, 60, 2}, {11499, 20, 20}, {11499, 60, 60}, {5000, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(dayIndexAt(c.x, c.shown), c.day) << c.x;
}

// Which codes show prices with three decimals: those quoted to the thousandth (funds, bonds).
TEST(DayPanel, PriceDecimalsOfACode) {
    const struct {
        Market market;
        const char* code;
        int decimals;
    } cases[] = {
        {Market::Shanghai, "510300", 3},  // ETF
        {Market::Shanghai, "588000", 3},  // 科创50 ETF
        {Market::Shanghai, "501018", 3},  // LOF
        {Market::Shanghai, "113050", 3},  // convertible bond
        {Market::Shanghai, "600000", 2}, {Market::Shanghai, "688981", 2}, {Market::Shanghai, "000001", 2},
        {Market::Shenzhen, "159915", 3},  // 创业板ETF
        {Market::Shenzhen, "161725", 3},  // LOF
        {Market::Shenzhen, "000001", 2}, {Market::Shenzhen, "300750", 2}, {Market::Shenzhen, "399001", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(priceDecimals(c.market, c.code), c.decimals) << c.code;
}

TEST(DayPanel, TextsOfAKnownDay) {
    StockDayRecord d;
    d.Date = 20030101;
    d.Open = 12500;
    d.High = 13005;
    d.Low = 12004;
    d.Close = 12995;
    d.Amount = 123456;
    d.Volume = 1000;
    d.RefPrice = 12.5f;
    d.ChangeRate = -1.235f;
    d.ReversalCount = 3;
    d.HighPrice3 = 2.675f;
    d.FocusPrice3 = 13.0f;
    d.LowPrice30 = -1.005f;
    d.Ed30 = 0.5f;
    d.FocusPrice30 = 12.9f;
    d.VolumeRatio = 1.234f;
    const PanelTexts t = dayPanelTexts(d);
    EXPECT_EQ(t[0], "20030101");
    EXPECT_EQ(t[1], "12.50");
    EXPECT_EQ(t[2], "13.01");
    EXPECT_EQ(t[3], "12.00");
    EXPECT_EQ(t[4], "13.00");
    EXPECT_EQ(t[5], "1000.00");
    EXPECT_EQ(t[6], "12.50");
    EXPECT_EQ(t[7], "-1.24%");
    EXPECT_EQ(t[8], "3.00");
    EXPECT_EQ(t[9], "2.68");
    EXPECT_EQ(t[10], "13.00");
    EXPECT_EQ(t[23], "—");  // a price level below 0 is no level
    EXPECT_EQ(t[28], "0.50");
    EXPECT_EQ(t[29], "1.23");
    EXPECT_EQ(t[30], "1234.56");

    // A fund's prices with three decimals, its change and ratios still with two.
    d.Close = 2357;
    d.RefPrice = 2.385f;
    d.FocusPrice3 = 2.3456f;
    const PanelTexts fund = dayPanelTexts(d, 3);
    EXPECT_EQ(fund[4], "2.357");
    EXPECT_EQ(fund[6], "2.385");
    EXPECT_EQ(fund[10], "2.346");
    EXPECT_EQ(fund[7], "-1.24%");
    EXPECT_EQ(fund[29], "1.23");
    EXPECT_EQ(fund[30], "1234.560");
    EXPECT_EQ(dayPanelTexts(d)[4], "2.36");

    // An amount stored at the limit (2.2 trillion yuan does not fit): the average price is a
    // lower bound; a volume at the limit shows as one.
    d.Amount = kLongLimit;
    d.Volume = 3000000;
    EXPECT_EQ(dayPanelTexts(d)[30], "≥7158.28");
    EXPECT_EQ(dayPanelTexts(d)[5], "3000000.00");
    d.Volume = kLongLimit;
    EXPECT_EQ(dayPanelTexts(d)[5], "≥2147483647.00");

    d.Volume = 0;
    EXPECT_EQ(dayPanelTexts(d)[30], "0");
    EXPECT_EQ(dayPanelTexts(d)[5], "0.00");
    d.Volume = -5;
    EXPECT_EQ(dayPanelTexts(d)[30], "0");
    EXPECT_EQ(percentText(0.05f), "0.05%");
    EXPECT_EQ(percentText(-0.004f), "0.00%");
    EXPECT_EQ(percentText(10), "10.00%");
    // An absent change: a suspected ex-rights day asks for its event; a first day (no
    // reference price) does not.
    EXPECT_EQ(dayPanelNotice(d), "");
    d.ChangeRate = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(dayPanelTexts(d)[7], "—");
    EXPECT_EQ(dayPanelNotice(d), "除权？请导入分红送配数据");
    d.RefPrice = 0;
    EXPECT_EQ(dayPanelNotice(d), "");
    EXPECT_EQ(designPanelTexts()[0], "12345678");
    EXPECT_EQ(designPanelTexts()[17], "12345");
}

// The first day of a history: what cannot exist yet shows "—"; a 0 that is a value stays.
TEST(DayPanel, AbsentValuesShowADash) {
    StockDayRecord d;
    d.Date = 20220105;
    d.Open = d.High = d.Low = d.Close = 57000;
    d.Volume = 100;
    const PanelTexts t = dayPanelTexts(d);
    for (int i : {6, 7, 8, 9, 10, 11, 15, 16, 17, 21, 22, 23, 24, 28, 29}) EXPECT_EQ(t[i], "—") << i;
    EXPECT_EQ(t[4], "57.00");
    d.RefPrice = 57;
    d.FocusPrice3 = 57;
    d.Volume = 0;
    const PanelTexts u = dayPanelTexts(d);
    EXPECT_EQ(u[7], "0.00%");  // unchanged beside a reference price
    EXPECT_EQ(u[24], "0.00");  // ED3 on its line
    EXPECT_EQ(u[29], "0.00");  // 量比 of a day without volume
    EXPECT_EQ(u[28], "—");     // ED30 without its line
}

// A result list of stocks A..E in Shanghai where B and D have no day file.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        StoreBuilder b(dir.path());
        b.name(Market::Shanghai, "600001", "甲一二三四五").days(Market::Shanghai, "600001", plainDays(100));
        b.name(Market::Shanghai, "600002", "乙");
        b.name(Market::Shanghai, "600003", "丙").days(Market::Shanghai, "600003", plainDays(250));
        b.name(Market::Shanghai, "600004", "丁").emptyDays(Market::Shanghai, "600004");
        b.name(Market::Shanghai, "600005", "戊").days(Market::Shanghai, "600005", plainDays(30));
        const Store store(dir.path());
        auto list = buildMarketList(store, Market::Shanghai, ListOrder::NameTable);
        ASSERT_TRUE(list);
        ASSERT_TRUE(writeResultListOf(store, *list));
    }
    test::TempDir dir;
};

TEST_F(Session, OpensOnTheFirstStockAndStepsOverStocksWithoutData) {
    ChartSession s(dir.path());
    ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
    EXPECT_EQ(s.listPosition(), 1);
    EXPECT_EQ(s.nameText(), "甲一二三");
    EXPECT_EQ(s.codeText(), "600001");
    EXPECT_EQ(s.windowStart(), 41);
    EXPECT_EQ(s.shownDays(), 60);
    EXPECT_EQ(s.selectedDay(), 60);
    EXPECT_EQ(s.dayWindow().front().Date, 20000041);
    EXPECT_EQ(s.dayWindow().back().Date, 20000100);

    // Table of steps: operation, expected position, shown code and window.
    struct Step {
        char op;  // N next, P previous, E earlier, L later
        std::int64_t position;
        std::string code;
        std::int64_t first;
        std::int64_t shown;
    };
    const Step steps[] = {
        {'E', 1, "600001", 1, 60},
        {'N', 3, "600003", 191, 60},
        {'E', 3, "600003", 151, 60},
        {'N', 5, "600005", 1, 30},
        {'N', 5, "600005", 1, 30},
        {'E', 5, "600005", 1, 30},
        {'P', 3, "600003", 191, 60},
        {'P', 1, "600001", 41, 60},
        {'P', 1, "600001", 41, 60},
        {'L', 1, "600001", 41, 60},
        // Previous on the first stock loads it again at its newest days.
        {'E', 1, "600001", 1, 60},
        {'P', 1, "600001", 41, 60},
    };
    for (const Step& st : steps) {
        Status status = st.op == 'N' ? s.next() : st.op == 'P' ? s.previous() : st.op == 'E' ? s.earlier() : s.later();
        ASSERT_TRUE(status);
        EXPECT_EQ(s.listPosition(), st.position) << st.op;
        EXPECT_EQ(s.codeText(), st.code) << st.op;
        EXPECT_EQ(s.windowStart(), st.first) << st.op;
        EXPECT_EQ(s.shownDays(), st.shown) << st.op;
        EXPECT_EQ(s.selectedDay(), st.shown) << st.op;
    }
}

TEST_F(Session, CodeEntry) {
    ChartSession s(dir.path());
    ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
    ASSERT_TRUE(s.earlier());
    s.clickAt(300);
    EXPECT_EQ(s.selectedDay(), 2);

    // Not in the list, twice: nothing changes.
    ASSERT_TRUE(s.enterCode("999999"));
    ASSERT_TRUE(s.enterCode(" 12 "));
    EXPECT_EQ(s.listPosition(), 1);
    EXPECT_EQ(s.windowStart(), 1);
    EXPECT_EQ(s.selectedDay(), 2);

    // A listed stock: loaded with its newest window; the earlier step works from there.
    ASSERT_TRUE(s.enterCode(" 600003"));
    EXPECT_EQ(s.listPosition(), 3);
    EXPECT_EQ(s.nameText(), "丙");
    EXPECT_EQ(s.windowStart(), 191);
    ASSERT_TRUE(s.earlier());
    EXPECT_EQ(s.dayWindow().back().Date, 20000210);

    // A listed stock without data: the position moves, the shown stock stays on its newest
    // selected day, and the next step continues from the new position.
    s.clickAt(100);
    ASSERT_TRUE(s.enterCode("600004"));
    EXPECT_EQ(s.listPosition(), 4);
    EXPECT_EQ(s.nameText(), "丙");
    EXPECT_EQ(s.windowStart(), 151);
    EXPECT_EQ(s.selectedDay(), 60);
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.codeText(), "600005");
    ASSERT_TRUE(s.enterCode("600002"));
    EXPECT_EQ(s.listPosition(), 2);
    ASSERT_TRUE(s.previous());
    EXPECT_EQ(s.listPosition(), 1);
    EXPECT_EQ(s.codeText(), "600001");
}

TEST_F(Session, OneDayWindowClicksChangeNothing) {
    StoreBuilder(dir.path()).days(Market::Shanghai, "600001", plainDays(1));
    ChartSession s(dir.path());
    ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
    EXPECT_EQ(s.shownDays(), 1);
    EXPECT_FALSE(s.clickAt(5000));
    EXPECT_EQ(s.selectedDay(), 1);
}

TEST(SessionLists, EmptyListAndListWithoutData) {
    test::TempDir dir;
    {
        ChartSession s(dir.path());
        EXPECT_EQ(*s.open(), ChartSession::Opened::EmptyList);  // no file at all
    }
    StoreBuilder b(dir.path());
    b.name(Market::Shenzhen, "000001", "甲");
    const Store store(dir.path());
    ASSERT_TRUE(writeResultListOf(store, {}));
    {
        ChartSession s(dir.path());
        EXPECT_EQ(*s.open(), ChartSession::Opened::EmptyList);
    }
    ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shenzhen, ListOrder::NameTable)));
    ChartSession s(dir.path());
    EXPECT_EQ(*s.open(), ChartSession::Opened::NoStockWithData);
    EXPECT_FALSE(s.hasStock());
    ASSERT_TRUE(s.next());
    ASSERT_TRUE(s.earlier());
    EXPECT_FALSE(s.hasStock());
    EXPECT_EQ(s.selected(), nullptr);
}

TEST(SessionLists, PartialRecordAtTheEndOfTheListIsNotAStock) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", plainDays(5));
    const Store store(dir.path());
    ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));
    auto bytes = test::readBytes(dir / "hfcxtbl.tbl");
    bytes.resize(bytes.size() + 20, std::byte{0x31});
    test::writeBytes(dir / "hfcxtbl.tbl", bytes);
    ChartSession s(dir.path());
    ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
    EXPECT_EQ(s.listCount(), 1);
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.listPosition(), 1);
}

}  // namespace
}  // namespace hf
