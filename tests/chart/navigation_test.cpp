// The jump list, the zoom and day cursor arithmetic, the one-stock view and the adjusted view.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "actions/derived_fields.h"
#include "actions/ex_rights.h"
#include "chart/chart_session.h"
#include "chart/day_window.h"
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
std::array<std::byte, StockDayRecord::kSize> bytesOf(const StockDayRecord& d) {
    std::array<std::byte, StockDayRecord::kSize> out{};
    d.encode(out);
    return out;
}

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
        days[i].Volume = 10000;
        days[i].Amount = price;  // an average price (amount ÷ volume × 10) equal to the close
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
        EXPECT_EQ(adjusted[i].Amount, 10000) << i;  // the average price 15.00 / 1.5
    }
    for (int i = 6; i < 10; ++i) {
        EXPECT_EQ(adjusted[i].Close, days[i].Close);
        EXPECT_EQ(adjusted[i].Amount, days[i].Amount);
    }
    EXPECT_FLOAT_EQ(adjusted[6].RefPrice, 10.0f);
    EXPECT_NEAR(adjusted[6].ChangeRate, 0.0, 1e-6);
    // An event of a day after the newest stored one changes nothing yet.
    const ExRightsEvent future{"600001", days.back().Date + 1, 3, 0, 5, 0, 0};
    const auto waiting = forwardAdjusted(days, std::span(&future, 1));
    for (std::size_t i = 0; i < days.size(); ++i) EXPECT_EQ(bytesOf(waiting[i]), bytesOf(days[i])) << i;
    // The stored days are untouched.
    EXPECT_EQ(days[0].Close, 15000);
    EXPECT_NEAR(days[6].ChangeRate, -33.33, 1e-4);
}

TEST(ExRights, EveryKindOfEventCarriesStoredPricesAndLevelsAlike) {
    // Two days at 12 yuan, the second ex-rights: the first day's prices and levels become the
    // exchange's reference price of 12.
    struct Case {
        ExRightsEvent event;
        double reference;
    };
    const Case cases[] = {
        {{"600001", 0, 5, 0, 0, 0, 0}, 11.5},                    // 10派5
        {{"600001", 0, 0, 10, 0, 0, 0}, 6},                      // 10送10
        {{"600001", 0, 0, 0, 5, 0, 0}, 8},                       // 10转5
        {{"600001", 0, 3, 2, 0, 3, 5}, (12 - 0.3 + 1.5) / 1.5},  // 10派3送2配3 at 5 yuan
    };
    for (const Case& c : cases) {
        std::vector<StockDayRecord> days = plainDays(2);
        for (StockDayRecord& d : days) {
            d.Open = d.High = d.Low = d.Close = 12000;
            d.FocusPrice3 = 12;
        }
        ExRightsEvent e = c.event;
        e.date = days[1].Date;
        const auto adjusted = forwardAdjusted(days, std::span(&e, 1));
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(adjusted[0].Close, std::lround(c.reference * 1000));
        EXPECT_EQ(adjusted[0].High, adjusted[0].Close);
        EXPECT_NEAR(adjusted[0].FocusPrice3, c.reference, 1e-5);
        EXPECT_NEAR(adjusted[1].RefPrice, c.reference, 1e-5);
        EXPECT_EQ(adjusted[1].Close, 12000);
    }
}

// Adjusted prices are rounded once, on the exact decimal: prices of 21.22 … after three cash
// dividends of 7.00, 8.153 and 8.20 yuan per 10 shares lie at 18.8847 …, which is 18.88, not
// the 18.89 that a thousandth (18.885) rounded again gives. A fund keeps its thousandths, and
// an odd share ratio rounds its exact quotient.
TEST(ExRights, AdjustedPricesRoundOnceOnTheExactDecimal) {
    struct Case {
        const char* what;
        std::vector<ExRightsEvent> events;
        int places;
        std::int32_t open, high, low, close;      // stored, thousandths
        std::int32_t aOpen, aHigh, aLow, aClose;  // adjusted
    };
    const std::vector<ExRightsEvent> dividends = {{"600900", 20210101, 7.0, 0, 0, 0, 0},
                                                  {"600900", 20220101, 8.153, 0, 0, 0, 0},
                                                  {"600900", 20230101, 8.2, 0, 0, 0, 0}};
    const Case cases[] = {
        {"three cash dividends", dividends, 2, 21220, 21320, 21030, 21050, 18880, 18980, 18690, 18710},
        {"the same for a fund", dividends, 3, 21220, 21320, 21030, 21050, 18885, 18985, 18695, 18715},
        {"10送3", {{"600900", 20210101, 0, 3, 0, 0, 0}}, 2, 10010, 10020, 10005, 10015, 7700, 7710, 7700, 7700},
        {"10派3送2配3 at 5.55",
         {{"600900", 20210101, 3, 2, 0, 3, 5.55}},
         2,
         20000,
         20010,
         19990,
         20005,
         14240,
         14250,
         14240,
         14250},
    };
    for (const Case& c : cases) {
        std::vector<StockDayRecord> days = plainDays(2);
        days[0].Date = 20201215;
        days[1].Date = 20240101;
        days[0].Open = c.open;
        days[0].High = c.high;
        days[0].Low = c.low;
        days[0].Close = c.close;
        const auto adjusted = forwardAdjusted(days, c.events, c.places);
        EXPECT_EQ((std::array{adjusted[0].Open, adjusted[0].High, adjusted[0].Low, adjusted[0].Close}),
                  (std::array{c.aOpen, c.aHigh, c.aLow, c.aClose}))
            << c.what;
        EXPECT_EQ(adjusted[1].Close, days[1].Close) << c.what;  // after every event: as stored
    }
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

// A 10转5 at day 40 of 80, the days derived as the import stores them: before the event every
// price is 1.5 times what it is after (a small wave on 10 yuan).
std::vector<StockDayRecord> derivedTransferDays() {
    std::vector<StockDayRecord> days = plainDays(80);
    std::vector<PastDay> before;
    for (std::size_t i = 0; i < days.size(); ++i) {
        StockDayRecord& d = days[i];
        const std::int32_t base = 10000 + static_cast<std::int32_t>((i * 7) % 5) * 20 - 40;
        const std::int32_t times = i < 40 ? 3 : 2;  // halves: 1.5 before the event, 1 after
        d.Open = d.Close = base * times / 2;
        d.High = (base + 60) * times / 2;
        d.Low = (base - 60) * times / 2;
        deriveDayFields(d, before, std::nullopt);
        before.push_back(PastDay::of(d));
    }
    return days;
}

TEST(ExRights, AdjustedLevelsAreDerivedFromAdjustedPricesAcrossTheEvent) {
    test::TempDir dir;
    const std::vector<StockDayRecord> stored = derivedTransferDays();
    StoreBuilder b(dir.path());
    b.name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", stored);
    const Store store(dir.path());
    ASSERT_TRUE(writeEvents(store, Market::Shanghai, {ExRightsEvent{"600001", stored[40].Date, 0, 0, 5, 0, 0}}));
    const auto fileBefore = test::readBytes(dir / "shdata/600001.day");

    ChartSession s(dir.path());
    ASSERT_TRUE(s.setIndicators(IndicatorChoice{}));
    ASSERT_TRUE(s.setAdjusted(true));
    ASSERT_TRUE(*s.showStock(Market::Shanghai, "600001"));
    const std::vector<StockDayRecord> adjusted = s.history();
    ASSERT_EQ(adjusted.size(), stored.size());
    // The plain levels over the adjusted days: mean of closes, highest high, lowest low.
    const std::size_t windows[] = {3, 6, 10, 20, 30};
    for (std::size_t i = 29; i < adjusted.size(); ++i) {
        const StockDayRecord& d = adjusted[i];
        const float* highs[] = {&d.HighPrice3, &d.HighPrice6, &d.HighPrice10, &d.HighPrice20, &d.HighPrice30};
        const float* focus[] = {&d.FocusPrice3, &d.FocusPrice6, &d.FocusPrice10, &d.FocusPrice20, &d.FocusPrice30};
        const float* lows[] = {&d.LowPrice3, &d.LowPrice6, &d.LowPrice10, &d.LowPrice20, &d.LowPrice30};
        const float* eds[] = {&d.Ed3, &d.Ed6, &d.Ed10, &d.Ed20, &d.Ed30};
        for (std::size_t w = 0; w < 5; ++w) {
            double sum = 0, high = 0, low = 1e9;
            for (std::size_t k = i + 1 - windows[w]; k <= i; ++k) {
                sum += adjusted[k].Close / 1000.0;
                high = std::max(high, adjusted[k].High / 1000.0);
                low = std::min(low, adjusted[k].Low / 1000.0);
            }
            const double mean = sum / static_cast<double>(windows[w]);
            SCOPED_TRACE(testing::Message() << "day " << i << " window " << windows[w]);
            EXPECT_NEAR(*focus[w], mean, 1e-5);
            EXPECT_NEAR(*highs[w], high, 1e-5);
            EXPECT_NEAR(*lows[w], low, 1e-5);
            EXPECT_NEAR(*eds[w], (d.Close / 1000.0 / mean - 1) * 100, 1e-3);
            // Every level stays within the wave around 10 yuan: no line jumps at the event.
            EXPECT_NEAR(*focus[w], 10, 0.2);
        }
    }
    // Before the event the adjusted prices are the stored ones ÷ 1.5; the stored levels of
    // those days come through the same rule.
    EXPECT_EQ(adjusted[10].Close * 3, stored[10].Close * 2);
    EXPECT_NEAR(adjusted[35].FocusPrice30, stored[35].FocusPrice30 / 1.5, 1e-5);
    // The raw view shows the stored days, whose levels jump after the event.
    EXPECT_NEAR(stored[45].FocusPrice30, 10 + 25.0 / 30 * 5, 0.2);
    ASSERT_TRUE(s.setAdjusted(false));
    ASSERT_EQ(s.dayWindow().size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(bytesOf(s.dayWindow()[i]), bytesOf(stored[20 + i])) << i;
    EXPECT_EQ(test::readBytes(dir / "shdata/600001.day"), fileBefore);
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
