// The jump list, the zoom and day cursor arithmetic, the one-stock view and the adjusted view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/chart_session.h"
#include "chart/day_window.h"
#include "chart/ex_rights.h"
#include "chart/store_builder.h"
#include "jump/pinyin.h"
#include "jump/stock_finder.h"
#include "query/market_lists.h"
#include "store/events_file.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

std::uint32_t bit(char c) { return 1u << (c - 'a'); }

TEST(Pinyin, EveryReadingOfACharacterIsKept) {
    // 行 háng/xíng, 长 cháng/zhǎng, 平 píng (also pián, bìng, bēng), 银 yín.
    EXPECT_EQ(pinyinInitials(U'行') & (bit('h') | bit('x')), bit('h') | bit('x'));
    EXPECT_EQ(pinyinInitials(U'长') & (bit('c') | bit('z')), bit('c') | bit('z'));
    EXPECT_TRUE(pinyinInitials(U'平') & bit('p'));
    EXPECT_EQ(pinyinInitials(U'银'), bit('y'));
    EXPECT_EQ(pinyinInitials(U'A'), 0u);
}

TEST(Pinyin, JumpListMatchesTable) {
    const StockFinder finder = StockFinder::of({
        {Market::Shanghai, "600519", "贵州茅台"},
        {Market::Shanghai, "600900", "长江电力"},
        {Market::Shanghai, "601318", "中国平安"},
        {Market::Shenzhen, "000001", "平安银行"},
        {Market::Shenzhen, "000002", "万科A"},
        {Market::Shenzhen, "000651", "格力电器"},
        {Market::Shenzhen, "300059", "东方财富"},
        {Market::Shanghai, "600000", "浦发银行"},
    });
    struct Case {
        const char* typed;
        std::vector<std::string> codes;  // best first
    };
    const Case cases[] = {
        {"gzmt", {"600519"}},
        {"GZMT", {"600519"}},
        {"payh", {"000001"}},          // 行 read háng
        {"payx", {"000001"}},          // and xíng: every reading matches
        {"cjdl", {"600900"}},          // 长 read cháng
        {"zjdl", {"600900"}},          // and zhǎng
        {"pa", {"000001", "601318"}},  // name start before name inside
        {"wka", {"000002"}},           // a latin letter of the name matches itself
        {"000001", {"000001"}},        // exact code
        {"6005", {"600519"}},          // code prefix
        {"60", {"600519", "600900", "601318", "600000"}},
        {"yh", {"000001", "600000"}},  // inside the name: in the order the stocks were loaded
        {"dl", {"600900"}},
        {"xyz", {}},
        {"", {}},
        {"g-z", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const StockMatch& m : finder.find(c.typed)) got.push_back(m.code);
        EXPECT_EQ(got, c.codes) << c.typed;
    }
    EXPECT_EQ(finder.find("60", 2).size(), 2u);
}

TEST(ZoomAndCursor, WindowArithmeticTable) {
    // Zoom: the next narrower / wider width, held between 20 and 240.
    EXPECT_EQ(zoomedWidth(60, -1), 40);
    EXPECT_EQ(zoomedWidth(60, +1), 90);
    EXPECT_EQ(zoomedWidth(20, -1), 20);
    EXPECT_EQ(zoomedWidth(240, +1), 240);
    EXPECT_EQ(zoomedWidth(180, +1), 240);

    struct ZoomCase {
        DaySpan span;
        std::int64_t count, width;
        DaySpan expected;
    };
    const ZoomCase zooms[] = {
        {{41, 60}, 100, 240, {1, 100}},                                 // wider than the history: all of it
        {{41, 60}, 100, 20, {81, 20}},                                  // narrower: the newest day stays
        {{1, 60}, 500, 240, {1, 240}},                                  // at the oldest end: never before record 1
        {{1, 60}, 500, 20, {41, 20}},     {{1, 30}, 30, 240, {1, 30}},  // a short stock shows all its days at any width
        {{201, 240}, 440, 90, {351, 90}},
    };
    for (const ZoomCase& z : zooms)
        EXPECT_EQ(zoomedWindow(z.span, z.count, z.width), z.expected) << z.count << " " << z.width;

    struct CursorCase {
        DaySpan span;
        std::int64_t selected;
        int direction;
        std::int64_t count, width;
        CursorMove expected;
    };
    const CursorCase moves[] = {
        {{41, 60}, 60, -1, 100, 60, {{41, 60}, 59}},
        {{41, 60}, 60, +1, 100, 60, {{41, 60}, 60}},  // newest day of the file: stays
        {{41, 60}, 1, -1, 100, 60, {{40, 60}, 1}},    // scrolls one day back
        {{1, 60}, 1, -1, 100, 60, {{1, 60}, 1}},      // oldest day of the file: stays
        {{1, 60}, 60, +1, 100, 60, {{2, 60}, 60}},    // scrolls one day forward
        {{1, 30}, 30, +1, 30, 60, {{1, 30}, 30}},     // shorter than the window
        {{1, 1}, 1, -1, 1, 60, {{1, 1}, 1}},
    };
    for (const CursorCase& m : moves)
        EXPECT_EQ(moveCursor(m.span, m.selected, m.direction, m.count, m.width), m.expected)
            << m.span.first << " " << m.selected << " " << m.direction;

    // Home/End with other widths move by a third back and two thirds forward.
    EXPECT_EQ(earlierWindow(361, 600, 240), (DaySpan{201, 240}));
    EXPECT_EQ(laterWindow(201, 600, 240), (DaySpan{361, 240}));
    EXPECT_EQ(earlierWindow(81, 100, 20), (DaySpan{67, 20}));

    // Clicks at other widths: 120 days are 95 twips apart.
    EXPECT_EQ(dayIndexAt(12.5 + 95, 120, 120), 2);
    EXPECT_EQ(dayIndexAt(12.4 + 95, 120, 120), 1);
}

// A stock with a 10转5 day (10 bonus-transfer shares for every 10... here 5 per 10): the close
// falls from 15.00 to 10.00 on the ex-rights day, though nothing was lost.
std::vector<StockDayRecord> bonusIssueDays() {
    std::vector<StockDayRecord> days = plainDays(10);
    for (int i = 0; i < 10; ++i) {
        const int price = i < 6 ? 15000 : 10000;
        days[i].Open = days[i].Close = price;
        days[i].High = price + 100;
        days[i].Low = price - 100;
        days[i].FocusPrice3 = static_cast<float>(price / 1000.0);
        days[i].RefPrice = static_cast<float>((i == 6 ? 15000 : price) / 1000.0);
        days[i].ChangeRate = i == 6 ? -33.33f : 0.0f;
    }
    return days;
}

TEST(ExRights, ReferencePriceOfTheExchanges) {
    ExRightsEvent e;
    e.transferPer10 = 5;
    EXPECT_DOUBLE_EQ(exRightsReferencePrice(15, e), 10);
    // 10派3元送2股配3股 at 5元: ((20 − 0.3) + 5 × 0.3) ÷ (1 + 0.2 + 0.3)
    ExRightsEvent f{"600000", 20200101, 3, 2, 0, 3, 5};
    EXPECT_NEAR(exRightsReferencePrice(20, f), (19.7 + 1.5) / 1.5, 1e-12);
    const auto implied = impliedEvent("600000", 20200101, 15, 10);
    ASSERT_TRUE(implied);
    EXPECT_NEAR(exRightsReferencePrice(15, *implied), 10, 1e-12);
    EXPECT_FALSE(impliedEvent("600000", 20200101, 15, 15.001));
    EXPECT_FALSE(impliedEvent("600000", 20200101, 0, 15));
}

TEST(ExRights, ForwardAdjustedViewHasNoCliff) {
    const auto days = bonusIssueDays();
    const ExRightsEvent e{"600001", days[6].Date, 0, 0, 5, 0, 0};
    const auto adjusted = forwardAdjusted(days, std::span(&e, 1));
    ASSERT_EQ(adjusted.size(), days.size());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(adjusted[i].Close, 10000) << i;
        EXPECT_EQ(adjusted[i].High, 10067) << i;  // 15.10 / 1.5
        EXPECT_FLOAT_EQ(adjusted[i].FocusPrice3, 10.0f);
        EXPECT_EQ(adjusted[i].Volume, days[i].Volume);
    }
    for (int i = 6; i < 10; ++i) EXPECT_EQ(adjusted[i].Close, days[i].Close);
    EXPECT_FLOAT_EQ(adjusted[6].RefPrice, 10.0f);
    EXPECT_NEAR(adjusted[6].ChangeRate, 0.0, 1e-6);
    // The stored days are untouched.
    EXPECT_EQ(days[0].Close, 15000);
    EXPECT_NEAR(days[6].ChangeRate, -33.33, 1e-4);
}

TEST(ExRights, SessionTogglesTheAdjustedViewAtDisplayTime) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", bonusIssueDays());
    const Store store(dir.path());
    ASSERT_TRUE(writeEvents(store, Market::Shanghai, {ExRightsEvent{"600001", 20000007, 0, 0, 5, 0, 0}}));
    ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));
    const auto before = test::readBytes(dir / "shdata/600001.day");

    ChartSession s(dir.path());
    ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
    EXPECT_EQ(s.dayWindow().front().Close, 15000);
    s.clickAt(300);
    ASSERT_TRUE(s.setAdjusted(true));
    EXPECT_EQ(s.dayWindow().front().Close, 10000);
    EXPECT_EQ(s.selectedDay(), 2);
    EXPECT_DOUBLE_EQ(s.indicators().ma[0][4], 10.0);  // MA5 without the cliff
    ASSERT_TRUE(s.setAdjusted(false));
    EXPECT_EQ(s.dayWindow().front().Close, 15000);
    EXPECT_EQ(test::readBytes(dir / "shdata/600001.day"), before);
}

std::array<std::byte, StockDayRecord::kSize> bytesOf(const StockDayRecord& d) {
    std::array<std::byte, StockDayRecord::kSize> out{};
    d.encode(out);
    return out;
}

// Days whose prices swing, so every indicator moves.
std::vector<StockDayRecord> swingingDays(int n) {
    std::vector<StockDayRecord> days = plainDays(n);
    for (int i = 0; i < n; ++i) {
        StockDayRecord& d = days[static_cast<std::size_t>(i)];
        const int swing = (i * 37) % 23 * 40 - 400;
        d.Close += swing;
        d.High = std::max(d.High, d.Close + 150);
        d.Low = std::min(d.Low, d.Close - 130);
        d.Volume += (i * 53) % 31 * 20;
    }
    return days;
}

void expectSameSeries(const Series& got, const Series& want, bool chosen, const char* what) {
    if (!chosen) {
        EXPECT_TRUE(got.empty()) << what;
        return;
    }
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << ' ' << i;
        else
            EXPECT_EQ(got[i], want[i]) << what << ' ' << i;  // the same bits: computed over the same days
}

TEST(ViewChoice, EachViewShowsTheWholeFileComputationThroughEveryMove) {
    test::TempDir dir;
    const std::vector<StockDayRecord> stored = swingingDays(300);
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", stored);
    b.name(Market::Shanghai, "600002", "乙").days(Market::Shanghai, "600002", swingingDays(40));
    const Store store(dir.path());
    ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));
    const IndicatorSet plain = computeIndicators(stored);

    IndicatorChoice maLines, bands, macdPane, kdjPane, rsiPane;
    maLines.ma = maLines.volumeMa = true;
    bands.boll = bands.volumeMa = true;
    macdPane.macd = true;
    kdjPane.kdj = true;
    rsiPane.rsi = true;
    const IndicatorChoice choices[] = {IndicatorChoice{},     maLines, bands, macdPane, kdjPane, rsiPane,
                                       IndicatorChoice::all()};
    for (const IndicatorChoice& c : choices) {
        ChartSession s(dir.path());
        ASSERT_TRUE(s.setIndicators(c));
        ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
        // The classic view holds the window alone; a view with indicators the whole file.
        EXPECT_EQ(s.history().size(), c.any() ? stored.size() : 0u);
        const auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(s.dayWindow().size(), static_cast<std::size_t>(s.shownDays()));
            for (std::int64_t i = 0; i < s.shownDays(); ++i)
                EXPECT_EQ(bytesOf(s.dayWindow()[static_cast<std::size_t>(i)]),
                          bytesOf(stored[static_cast<std::size_t>(s.windowStart() - 1 + i)]));
            const IndicatorSet& got = s.indicators();
            for (std::size_t k = 0; k < 4; ++k) expectSameSeries(got.ma[k], plain.ma[k], c.ma, "ma");
            expectSameSeries(got.macd.dif, plain.macd.dif, c.macd, "dif");
            expectSameSeries(got.macd.bar, plain.macd.bar, c.macd, "macd");
            expectSameSeries(got.kdj.j, plain.kdj.j, c.kdj, "j");
            for (std::size_t k = 0; k < 3; ++k) expectSameSeries(got.rsi[k], plain.rsi[k], c.rsi, "rsi");
            expectSameSeries(got.boll.lower, plain.boll.lower, c.boll, "boll");
            expectSameSeries(got.volumeMa[1], plain.volumeMa[1], c.volumeMa, "vol");
        };
        check("open");
        ASSERT_TRUE(s.earlier());
        ASSERT_TRUE(s.earlier());
        check("earlier");
        ASSERT_TRUE(s.zoom(+1));
        check("zoom");
        for (int k = 0; k < 100; ++k) ASSERT_TRUE(s.moveSelected(-1));
        EXPECT_EQ(s.selectedDay(), 1);
        check("cursor scrolled back");
        ASSERT_TRUE(s.later());
        check("later");
        // Another view over the same window keeps it and its selected day.
        const DaySpan span{s.windowStart(), s.shownDays()};
        ASSERT_TRUE(s.setIndicators(IndicatorChoice::all()));
        EXPECT_EQ((DaySpan{s.windowStart(), s.shownDays()}), span);
        ASSERT_TRUE(s.setIndicators(IndicatorChoice{}));
        EXPECT_TRUE(s.history().empty());
        EXPECT_EQ(s.indicators().size(), 0u);
        ASSERT_TRUE(s.setIndicators(c));
        check("view changed and back");
        // The next stock starts afresh, the previous one comes back whole.
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.dayCount(), 40);
        EXPECT_EQ(s.history().size(), c.any() ? 40u : 0u);
        ASSERT_TRUE(s.previous());
        check("back to the first stock");
    }
}

TEST(OneStockView, JumpShowsAnyStockAndTheListContinues) {
    test::TempDir dir;
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", plainDays(100));
    b.name(Market::Shanghai, "600003", "丙").days(Market::Shanghai, "600003", plainDays(30));
    b.name(Market::Shenzhen, "000001", "平安银行").days(Market::Shenzhen, "000001", plainDays(300));
    b.name(Market::Shenzhen, "000002", "空");
    const Store store(dir.path());
    ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));

    ChartSession s(dir.path());
    ASSERT_EQ(*s.open(), ChartSession::Opened::Stock);
    ASSERT_TRUE(s.zoom(+1));
    EXPECT_EQ(s.shownDays(), 90);
    auto shown = s.showStock(Market::Shenzhen, "000001", "平安银行");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown);
    EXPECT_EQ(s.codeText(), "000001");
    EXPECT_EQ(s.market(), Market::Shenzhen);
    EXPECT_EQ(s.shownDays(), 90);  // the zoom holds
    EXPECT_EQ(s.listPosition(), 1);
    EXPECT_FALSE(*s.showStock(Market::Shenzhen, "000002", "空"));
    EXPECT_FALSE(*s.showStock(Market::Shenzhen, "../x", ""));
    EXPECT_EQ(s.codeText(), "000001");
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.codeText(), "600003");

    EXPECT_EQ(*s.enterCode("999999"), ChartSession::CodeEntry::NotFound);
    EXPECT_EQ(*s.enterCode("600001"), ChartSession::CodeEntry::Shown);
}

}  // namespace
}  // namespace hf
