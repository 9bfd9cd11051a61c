// Ex-rights days in the stored days: the reference price and change of a day with a known event,
// suspected ex-rights days without one, levels carried through events, and the dividend tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "actions/ex_rights.h"
#include "base/le.h"
#include "import/bar_import.h"
#include "import/day_deriver.h"
#include "import/dividend_tables.h"
#include "import/price_limit.h"
#include "query/market_lists.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

fs::path sampleDay(const std::string& marketCode) {
    return test::sharedDataDir() / "tdx-sample" / "vipdoc" / marketCode.substr(0, 2) / "lday" / (marketCode + ".day");
}
fs::path dividends(const std::string& name) { return test::sharedDataDir() / "dividends" / name; }

fs::path freshStore(const test::TempDir& dir, const std::string& name = "app") {
    EXPECT_TRUE(prepareStore(dir / name).empty());
    return dir / name;
}

std::vector<StockDayRecord> storedDays(const fs::path& app, const char* market, const std::string& code) {
    auto file = DayFile::open(app / market / (code + ".day"), RecordFile::Access::ReadOnly);
    if (!file) return {};
    return *file->readRange(1, file->count());
}

const StockDayRecord& dayOf(const std::vector<StockDayRecord>& days, std::int32_t date) {
    const auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.Date == date; });
    EXPECT_NE(it, days.end()) << date;
    return *it;
}

// The real day file cut after a date (32-byte records, the date first).
fs::path sampleUpTo(const test::TempDir& dir, const std::string& marketCode, std::int32_t last) {
    auto raw = test::readBytes(sampleDay(marketCode));
    std::size_t keep = 0;
    while (keep + 32 <= raw.size() && le::getI32(raw.data() + keep) <= last) keep += 32;
    raw.resize(keep);
    const fs::path out = dir / "in" / marketCode.substr(0, 2) / "lday" / (marketCode + ".day");
    fs::create_directories(out.parent_path());
    test::writeBytes(out, raw);
    return out;
}

void importDays(const fs::path& app, std::vector<fs::path> paths) {
    BarImportOptions options;
    options.flush = false;
    const auto outcome = importBars(app, paths, options);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
}

test::CliRun importEvents(const fs::path& app, const fs::path& table) {
    return test::runCli({"--appdir", app.string(), "import-events", table.string()});
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr const char* kOwnHeader = "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n";

// 浦发银行 went ex-rights on 20170525 (10转3派2): 15.47 the day before, 12.93 that day, a raw
// drop of 16.42 % that no main-board day can have. Its true change is from (15.47 − 0.2) ÷ 1.3.
constexpr std::int32_t kExDay = 20170525;
const double kReference = (15.47 - 0.2) / 1.3;

TEST(ExRightsDays, PriceLimitTable) {
    struct Case {
        Market market;
        const char* code;
        bool st;
        std::int32_t date;
        std::optional<double> limit;
    };
    const Case cases[] = {
        {Market::Shanghai, "600000", false, 20170525, 0.10},
        {Market::Shanghai, "600000", true, 20170525, 0.05},
        {Market::Shanghai, "600000", false, 19961213, std::nullopt},  // before limits
        {Market::Shanghai, "688981", false, 20210104, 0.20},
        {Market::Shanghai, "510300", false, 20210104, 0.10},
        {Market::Shanghai, "000001", false, 20210104, std::nullopt},  // the Shanghai index
        {Market::Shanghai, "110059", false, 20210104, std::nullopt},  // a bond
        {Market::Shenzhen, "300059", false, 20200821, 0.10},
        {Market::Shenzhen, "300059", false, 20200824, 0.20},
        {Market::Shenzhen, "300059", true, 20200821, 0.05},
        {Market::Shenzhen, "300059", true, 20200824, 0.20},
        {Market::Shenzhen, "000001", false, 20210104, 0.10},
        {Market::Shenzhen, "002594", true, 20210104, 0.05},
        {Market::Shenzhen, "159915", false, 20210104, 0.10},
        {Market::Shenzhen, "399001", false, 20210104, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto limit = dailyPriceLimit({c.market, c.code, c.st}, c.date);
        EXPECT_EQ(limit.has_value(), c.limit.has_value()) << c.code << ' ' << c.date;
        if (limit && c.limit) {
            EXPECT_DOUBLE_EQ(*limit, *c.limit) << c.code << ' ' << c.date;
        }
    }
    EXPECT_TRUE(namedRiskWarning("*ST长油"));
    EXPECT_TRUE(namedRiskWarning("ST康美"));
    EXPECT_FALSE(namedRiskWarning("浦发银行"));
}

TEST(ExRightsDays, LimitAllowsTheRoundingOfLimitPrices) {
    struct Case {
        std::int32_t previous, close;
        double limit;
        bool beyond;
    };
    const Case cases[] = {
        {3330, 3660, 0.10, false},    // 3.33 × 1.1 = 3.663, limit-up price 3.66
        {3330, 3000, 0.10, false},    // 3.33 × 0.9 = 2.997, limit-down price 3.00
        {10000, 11010, 0.10, false},  // one fen over: still the rounding allowance
        {10000, 11020, 0.10, true},  {10000, 8980, 0.10, true},
        {15470, 12930, 0.10, true},  // 600000 on its ex-rights day
        {1000, 1070, 0.05, true},    {1000, 1050, 0.05, false},
        {75500, 42722, 0.20, true},  {0, 1000, 0.10, false},  // no previous close
    };
    for (const Case& c : cases)
        EXPECT_EQ(beyondPriceLimit(c.previous, c.close, c.limit), c.beyond) << c.previous << " → " << c.close;
}

// A known ex-rights day on the real sample: without its event its change is absent and it never
// tops the change-ordered list; with it (own layout or any dividend table, before or after the
// days) the change is the true one and the stored days are the same bytes.
TEST(ExRightsDays, RealExRightsDayWithAndWithoutItsEvent) {
    test::TempDir dir;
    // The market on the ex-rights day: 600000 with its raw −16.42 % among stocks that fell.
    std::vector<fs::path> market;
    for (const char* s : {"sh600000", "sh600036", "sh600519", "sh601318"}) market.push_back(sampleUpTo(dir, s, kExDay));

    const fs::path bare = freshStore(dir, "bare");
    importDays(bare, market);
    const auto bareDays = storedDays(bare, "shdata", "600000");
    const StockDayRecord& suspected = dayOf(bareDays, kExDay);
    EXPECT_TRUE(std::isnan(suspected.ChangeRate));
    EXPECT_FLOAT_EQ(suspected.RefPrice, 15.47f);
    EXPECT_TRUE(isSuspectedExRightsDay(suspected));
    auto list = buildMarketList(Store(bare), Market::Shanghai, ListOrder::ChangeRate);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ(list->back().codeText(), "600000");
    EXPECT_NE(list->front().codeText(), "600000");
    // No other day of the sample's 600000 was suspected.
    EXPECT_EQ(std::count_if(bareDays.begin(), bareDays.end(), isSuspectedExRightsDay), 1);

    const fs::path first = freshStore(dir, "eventFirst");
    writeText(dir / "own.csv", std::string(kOwnHeader) + "sh600000,20170525,2,0,3,0,0\n");
    ASSERT_EQ(importEvents(first, dir / "own.csv").status, 0);
    importDays(first, market);
    const auto withEvent = storedDays(first, "shdata", "600000");
    const StockDayRecord& ex = dayOf(withEvent, kExDay);
    EXPECT_NEAR(ex.RefPrice, kReference, 1e-5);
    EXPECT_NEAR(ex.ChangeRate, (12.93 / kReference - 1) * 100, 1e-4);
    EXPECT_FALSE(isSuspectedExRightsDay(ex));
    list = buildMarketList(Store(first), Market::Shanghai, ListOrder::ChangeRate);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->front().codeText(), "600000");  // +10.08 %: the day's real limit-up

    // Each dialect, arriving after the days: the days it touches are derived again, to the bytes.
    for (const fs::path& table : {dir / "own.csv", dividends("sh600000.csv"), dividends("dividend_600000_tushare.csv"),
                                  dividends("dividend_600000_baostock.csv")}) {
        SCOPED_TRACE(table.filename().string());
        const fs::path later = freshStore(dir, "later-" + table.stem().string());
        importDays(later, market);
        const auto run = importEvents(later, table);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(fileText(later / "shcqcx.csv").find("\n600000,20170525,2,0,3,0,0\n"), std::string::npos);
        EXPECT_EQ(test::readBytes(later / "shdata" / "600000.day"), test::readBytes(first / "shdata" / "600000.day"));
    }
}

TEST(ExRightsDays, DividendTableDialects) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    auto run = importEvents(app, dividends("sh600000.csv"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The plan without an ex-date is left out; the 2016 event stays in the file.
    EXPECT_EQ(run.out, "Market\tEvents\tNew\tReplaced\tRederivedDays\nsh\t2\t2\t0\t0\nNotCarriedOut\t1\n");
    EXPECT_EQ(fileText(app / "shcqcx.csv"),
              std::string(kOwnHeader) + "600000,20160623,5.15,0,0,0,0\n600000,20170525,2,0,3,0,0\n");

    run = importEvents(app, dividends("dividend_600000_tushare.csv"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Market\tEvents\tNew\tReplaced\tRederivedDays\nsh\t2\t0\t1\t0\nbj\t1\t1\t0\t0\nNotCarriedOut\t1\n");
    EXPECT_EQ(fileText(app / "bjcqcx.csv"), std::string(kOwnHeader) + "830799,20220527,4,0,0,0,0\n");

    // A GBK table of several stocks with a code column and a rights column.
    run = importEvents(app, dividends("dividends_gbk.csv"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileText(app / "szcqcx.csv"), std::string(kOwnHeader) + "300782,20210430,3,0,7,0,0\n");
    EXPECT_NE(fileText(app / "shcqcx.csv").find("601012,20180529,1.6,0,4,0,0\n"), std::string::npos);

    EXPECT_EQ(classifyDividendHeader("日期,股票代码,开盘,收盘"), DividendTableKind::NotADividendTable);
}

// Values no corporate action can have refuse the whole file, naming the line and the column.
TEST(ExRightsDays, OutOfBoundsValuesRefusedWithLineAndColumn) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const std::string per10 = "代码,送股,转增,派息,配股,配股价格,除权除息日\n600000,0,3,2,0,0,2017-05-25\n";
    const std::string ts = "ts_code,stk_div,cash_div,cash_div_tax,ex_date\n";
    const Case cases[] = {
        {"cash", std::string(kOwnHeader) + "600000,20170525,3e9,0,0,0,0\n", "第2行「cash_per10」"},
        {"bonus", std::string(kOwnHeader) + "600000,20170525,0,101,0,0,0\n", "第2行「bonus_per10」"},
        {"rightsWithoutPrice", "600000,20170525,0,0,0,3,0\n", "第1行「rights_price」"},
        {"transfer", per10 + "600036,0,120,0,0,0,2017-06-01\n", "第3行「转增」"},
        {"negative", per10 + "600036,-1,0,0,0,0,2017-06-01\n", "第3行「送股」"},
        {"rights", per10 + "600036,0,0,0,12,9.5,2017-06-01\n", "第3行「配股」"},
        {"notANumber", per10 + "600036,0,0,abc,0,0,2017-06-01\n", "第3行「派息」列的值不是数字"},
        {"badDate", per10 + "600036,0,0,1,0,0,2017-13-01\n", "第3行「除权除息日」"},
        {"perShareCash", ts + "600000.SH,0,290,300,20170525\n", "第2行「cash_div_tax」"},
        {"badCode", ts + "60000X.SH,0,0.1,0.1,20170525\n", "第2行「ts_code」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path app = freshStore(dir);
        writeText(dir / "events.csv", c.text);
        const auto run = importEvents(app, dir / "events.csv");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(app / "shcqcx.csv"));
    }
}

// Days of one basis: 35 days around 20 yuan, then 10送10 and days around 10 yuan.
std::vector<StockDayRecord> bonusHistory() {
    std::vector<StockDayRecord> days;
    for (int i = 0; i < 45; ++i) {
        StockDayRecord d;
        d.Date = 20210101 + (i / 28) * 100 + i % 28;
        const std::int32_t close = i < 35 ? 20000 + 10 * (i % 5) : 10100 + 10 * (i % 3);
        d.Open = d.Close = close;
        d.High = close + 300;
        d.Low = close - 300;
        d.Volume = 1000;
        d.Amount = 1000;
        days.push_back(d);
    }
    return days;
}

TEST(ExRightsDays, TenForTenKeepsTheLevelsNearThePrice) {
    const auto raw = bonusHistory();
    ExRightsEvent bonus;
    bonus.code = "600000";
    bonus.date = raw[35].Date;
    bonus.bonusPer10 = 10;
    const std::vector<ExRightsEvent> events{bonus};
    StockEventContext context{events, Market::Shanghai, "600000", false};
    DayDeriver deriver(context, 0);
    std::vector<StockDayRecord> days = raw;
    for (StockDayRecord& d : days) deriver.take(d, std::nullopt, DayDeriver::Fields::All);

    const StockDayRecord& ex = days[35];
    EXPECT_FLOAT_EQ(ex.RefPrice, 10.02f);  // 20.04 ÷ 2
    EXPECT_NEAR(ex.ChangeRate, (ex.Close / 1000.0 / 10.02 - 1) * 100, 1e-3);
    for (std::size_t i = 35; i < days.size(); ++i) {
        SCOPED_TRACE(days[i].Date);
        const double close = days[i].Close / 1000.0;
        for (float level : {days[i].HighPrice30, days[i].FocusPrice30, days[i].LowPrice30, days[i].HighPrice3})
            EXPECT_NEAR(level, close, close * 0.05);
        EXPECT_LT(std::abs(days[i].Ed30), 5.0f);
    }
    // Without the event the day is a suspected ex-rights day and the levels still mix both bases.
    StockEventContext none{{}, Market::Shanghai, "600000", false};
    DayDeriver plain(none, 0);
    std::vector<StockDayRecord> unadjusted = raw;
    for (StockDayRecord& d : unadjusted) plain.take(d, std::nullopt, DayDeriver::Fields::All);
    EXPECT_TRUE(isSuspectedExRightsDay(unadjusted[35]));
    EXPECT_GT(unadjusted[40].HighPrice30, 20.0f);

    // The adjusted chart view of these days and their stored levels agree after the event.
    const auto adjusted = forwardAdjusted(days, events);
    for (std::size_t i = 35; i < days.size(); ++i) {
        EXPECT_EQ(adjusted[i].HighPrice30, days[i].HighPrice30) << i;
        EXPECT_EQ(adjusted[i].FocusPrice10, days[i].FocusPrice10) << i;
        EXPECT_EQ(adjusted[i].Ed30, days[i].Ed30) << i;
    }
}

TEST(ExRightsDays, SuspectedOnlyWithoutAnyEventAndAfterTheFirstFiveDays) {
    struct Case {
        const char* name;
        std::size_t jumpAt;  // the day whose close halves
        bool st;
        std::int32_t moveThousandths;  // the jump's close minus the previous close
        std::optional<ExRightsEvent> event;
        std::optional<float> sourceRef;
        bool suspected;
    };
    ExRightsEvent zero;  // a line of zeros: the user says nothing happened that day
    zero.code = "600000";
    const Case cases[] = {
        {"halving", 10, false, -10000, std::nullopt, std::nullopt, true},
        {"firstFiveDays", 4, false, -10000, std::nullopt, std::nullopt, false},
        {"sixthDay", 5, false, -10000, std::nullopt, std::nullopt, true},
        {"withinLimit", 10, false, -1990, std::nullopt, std::nullopt, false},
        {"stBeyondFive", 10, true, -1100, std::nullopt, std::nullopt, true},
        {"zeroEvent", 10, false, -10000, zero, std::nullopt, false},
        {"sourcePreClose", 10, false, -10000, std::nullopt, 10.0f, false},
        {"sourcePreCloseIsThePreviousClose", 10, false, -10000, std::nullopt, 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StockDayRecord> days(15);
        for (std::size_t i = 0; i < days.size(); ++i) {
            days[i].Date = 20210104 + static_cast<std::int32_t>(i);
            days[i].Close = days[i].Open = days[i].High = days[i].Low =
                i < c.jumpAt ? 20000 : 20000 + c.moveThousandths;
        }
        std::vector<ExRightsEvent> events;
        if (c.event) {
            events.push_back(*c.event);
            events.back().date = days[c.jumpAt].Date;
        }
        DayDeriver deriver({events, Market::Shanghai, "600000", c.st}, 0);
        for (std::size_t i = 0; i < days.size(); ++i)
            deriver.take(days[i], i == c.jumpAt ? c.sourceRef : std::nullopt, DayDeriver::Fields::All);
        EXPECT_EQ(isSuspectedExRightsDay(days[c.jumpAt]), c.suspected);
        EXPECT_EQ(std::count_if(days.begin(), days.end(), isSuspectedExRightsDay), c.suspected ? 1 : 0);
    }
}

// 卓胜微's 10转7派3 on 20210430, imported after its days: the next days' 30-day levels sit near the price.
TEST(ExRightsDays, RealTransferLeavesTheLevelsNearThePrice) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    importDays(app, {sampleDay("sz300782")});
    const auto before = storedDays(app, "szdata", "300782");
    ASSERT_GT(dayOf(before, 20210506).HighPrice30, 70.0f);  // the unadjusted 75 yuan
    const auto run = importEvents(app, dividends("dividends_gbk.csv"));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto days = storedDays(app, "szdata", "300782");
    ASSERT_EQ(days.size(), before.size());
    const auto ex = std::find_if(days.begin(), days.end(), [](const auto& d) { return d.Date == 20210430; });
    ASSERT_NE(ex, days.end());
    EXPECT_NEAR(ex->RefPrice, (755.0 - 0.3) / 1.7, 1e-3);
    for (auto d = ex; d != days.end() && d != ex + 30; ++d) {
        SCOPED_TRACE(d->Date);
        const double close = d->Close / 1000.0;
        EXPECT_LT(d->HighPrice30, close * 1.35);
        EXPECT_GT(d->LowPrice30, close * 0.7);
    }
    // Days the event does not reach keep their bytes.
    for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i].Date < 20210430 || days[i].Date > ex[29].Date) {
            EXPECT_EQ(encodeDays(std::span(&days[i], 1)), encodeDays(std::span(&before[i], 1))) << days[i].Date;
        }
}

}  // namespace
}  // namespace hf
