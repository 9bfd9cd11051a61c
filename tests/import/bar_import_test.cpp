// Daily bars from client day files, client text exports and CSV imported into the store.
#include "import/bar_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "actions/ex_rights.h"
#include "base/gbk.h"
#include "base/le.h"
#include "chart/chart_session.h"
#include "import/bar_convert.h"
#include "import/import_check.h"
#include "import/stock_names.h"
#include "import/store_fixture.h"
#include "query/screening_run.h"
#include "store/absent_values.h"
#include "store/full_names.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

BarImportOutcome importQuietly(const fs::path& app, std::vector<fs::path> paths, std::vector<fs::path> names = {}) {
    BarImportOptions options;
    options.flush = false;
    options.nameFiles = std::move(names);
    return importBars(app, paths, options);
}

fs::path freshStore(const test::TempDir& dir, const std::string& name = "app") {
    EXPECT_TRUE(prepareStore(dir / name).empty());
    return dir / name;
}

std::vector<StockDayRecord> storedDays(const fs::path& app, const char* market, const std::string& code) {
    auto file = DayFile::open(app / market / (code + ".day"), RecordFile::Access::ReadOnly);
    if (!file) return {};
    return *file->readRange(1, file->count());
}

// A client day file record: prices in hundredths, amount in yuan, volume in shares.
struct RawDay {
    std::int32_t date;
    std::uint32_t open, high, low, close;
    float amount;
    std::uint32_t volume;
};

void writeClientDayFile(const fs::path& path, const std::vector<RawDay>& days) {
    std::vector<std::byte> raw(days.size() * 32);
    for (std::size_t i = 0; i < days.size(); ++i) {
        std::byte* p = raw.data() + i * 32;
        le::putI32(p, days[i].date);
        le::putU32(p + 4, days[i].open);
        le::putU32(p + 8, days[i].high);
        le::putU32(p + 12, days[i].low);
        le::putU32(p + 16, days[i].close);
        le::putF32(p + 20, days[i].amount);
        le::putU32(p + 24, days[i].volume);
    }
    fs::create_directories(path.parent_path());
    test::writeBytes(path, raw);
}

std::vector<RawDay> readClientDays(const fs::path& path) {
    const auto raw = test::readBytes(path);
    std::vector<RawDay> days;
    for (std::size_t i = 0; i + 32 <= raw.size(); i += 32) {
        const std::byte* p = raw.data() + i;
        days.push_back({le::getI32(p), le::getU32(p + 4), le::getU32(p + 8), le::getU32(p + 12), le::getU32(p + 16),
                        le::getF32(p + 20), le::getU32(p + 24)});
    }
    return days;
}

void writeText(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path sampleDir() { return test::sharedDataDir() / "tdx-sample"; }

std::string textOf(const fs::path& path) {
    const auto bytes = test::readBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The 40 real stocks from their day files: every bar stored as it stands in the raw file.
TEST(BarImport, RealSampleStoredBarByBar) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const auto outcome = importQuietly(app, {sampleDir()});
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    const BarImportSummary& s = outcome.summary;
    EXPECT_EQ(s.records, 38654);
    EXPECT_EQ(s.stored, 38654);
    EXPECT_EQ(s.derived, 38654);
    EXPECT_EQ(s.newStocks, 40);
    EXPECT_EQ(s.noName, 0);
    EXPECT_EQ(s.skippedFiles, 1);  // README.txt
    ASSERT_EQ(outcome.skipped.size(), 1u);
    EXPECT_EQ(outcome.skipped[0].path.filename(), "README.txt");

    std::int64_t checked = 0;
    for (const char* market : {"sh", "sz"}) {
        for (const auto& e : fs::directory_iterator(sampleDir() / "vipdoc" / market / "lday")) {
            const std::string code = e.path().stem().string().substr(2);
            const auto raw = readClientDays(e.path());
            const auto days = storedDays(app, market[1] == 'h' ? "shdata" : "szdata", code);
            ASSERT_EQ(days.size(), raw.size()) << code;
            for (std::size_t i = 0; i < raw.size(); ++i) {
                const StockDayRecord& d = days[i];
                ASSERT_EQ(d.Date, raw[i].date);
                ASSERT_EQ(d.Open, static_cast<std::int32_t>(raw[i].open * 10));
                ASSERT_EQ(d.High, static_cast<std::int32_t>(raw[i].high * 10));
                ASSERT_EQ(d.Low, static_cast<std::int32_t>(raw[i].low * 10));
                ASSERT_EQ(d.Close, static_cast<std::int32_t>(raw[i].close * 10));
                ASSERT_EQ(d.Volume, std::llround(raw[i].volume / 100.0));
                ASSERT_EQ(d.Amount, std::llround(raw[i].amount / 1000.0));
                // The average price of the day panel comes out in yuan, between low and high.
                if (d.Volume > 100) {
                    const double average = static_cast<double>(d.Amount) / d.Volume * 10;
                    ASSERT_GE(average, d.Low / 1000.0 * 0.99) << code << " " << d.Date;
                    ASSERT_LE(average, d.High / 1000.0 * 1.01) << code << " " << d.Date;
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 38654);

    // Reference values of the last day of 600000 (2023-02-24), worked out from the raw bars.
    const auto pf = storedDays(app, "shdata", "600000");
    const StockDayRecord& last = pf.back();
    EXPECT_EQ(last.Date, 20230224);
    EXPECT_EQ(last.Open, 7220);
    EXPECT_EQ(last.Close, 7180);
    EXPECT_EQ(last.Volume, 166811);
    EXPECT_EQ(last.Amount, 120125);
    EXPECT_FLOAT_EQ(last.RefPrice, 7.23f);
    EXPECT_FLOAT_EQ(last.ChangeRate, -0.6915629f);  // (7.18 ÷ 7.23 − 1) × 100
    EXPECT_FLOAT_EQ(last.FocusPrice3, 7.2166667f);  // closes 7.24, 7.23, 7.18
    EXPECT_FLOAT_EQ(last.HighPrice3, 7.29f);
    EXPECT_FLOAT_EQ(last.LowPrice3, 7.18f);
    EXPECT_FLOAT_EQ(last.VolumeRatio, 0.95424503f);

    const auto sh = *readNameTable(app / "shname.tbl");
    ASSERT_EQ(sh.size(), 20u);
    EXPECT_EQ(sh[0].code(), "600000");
    EXPECT_EQ(sh[0].name(), "浦发银行");
}

// A short history worked out by hand: first days, a suspended stretch (no rows between
// 01-04 and 01-15), a day without volume.
// The change of every day of the sample (no events, no pre-close) is the plain (close ÷ previous
// close − 1) × 100 worked out in double: an unchanged close is a change of exactly 0, never the
// rounding of the stored reference price.
TEST(BarImport, ChangeOfEveryRealDayIsThePlainChange) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    ASSERT_FALSE(importQuietly(app, {sampleDir() / "vipdoc"}).error);
    int unchanged = 0;
    for (const char* market : {"shdata", "szdata"})
        for (const auto& entry : fs::directory_iterator(app / market)) {
            const auto days = storedDays(app, market, entry.path().stem().string());
            for (std::size_t i = 1; i < days.size(); ++i) {
                if (std::isnan(days[i].ChangeRate)) continue;  // a suspected ex-rights day
                const double previous = days[i - 1].Close / 1000.0;
                ASSERT_EQ(days[i].ChangeRate, static_cast<float>((days[i].Close / 1000.0 / previous - 1) * 100))
                    << entry.path() << ' ' << days[i].Date;
                if (days[i].Close == days[i - 1].Close) {
                    ++unchanged;
                    ASSERT_EQ(std::signbit(days[i].ChangeRate), false) << entry.path() << ' ' << days[i].Date;
                }
            }
        }
    EXPECT_GT(unchanged, 100);
}

TEST(BarImport, DerivedFieldsWorkedOutByHand) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    writeClientDayFile(dir / "in" / "sz000001.day", {
                                                        {20240102, 1000, 1050, 980, 1000, 1.0e5f, 10000},
                                                        {20240103, 1010, 1060, 990, 1020, 2.0e5f, 20000},
                                                        {20240104, 1020, 1040, 1000, 1010, 0.0f, 0},
                                                        {20240115, 1020, 1090, 1010, 1080, 3.2e5f, 30000},
                                                        {20240116, 1080, 1100, 1050, 1060, 4.2e5f, 40000},
                                                        {20240117, 1060, 1080, 1020, 1030, 5.2e5f, 50000},
                                                        {20240118, 1030, 1050, 1000, 1040, 6.2e5f, 60000},
                                                    });
    ASSERT_FALSE(importQuietly(app, {dir / "in"}).error);
    const auto d = storedDays(app, "szdata", "000001");
    ASSERT_EQ(d.size(), 7u);
    struct Expect {
        float ref, change, ratio, high3, focus3, low3, ed3, high6, focus6, low6, ed6;
    };
    const Expect e[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {10.0f, 2.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {10.2f, -0.98039216f, 0, 10.6f, 10.1f, 9.8f, 0, 0, 0, 0, 0},
        {10.1f, 6.9306931f, 0, 10.9f, 10.366667f, 9.9f, 4.1800643f, 0, 0, 0, 0},
        {10.8f, -1.8518519f, 0, 11.0f, 10.5f, 10.0f, 0.952381f, 0, 0, 0, 0},
        // 量比: 500 lots against the mean of 100, 200, 0, 300, 400 = 200.
        {10.6f, -2.8301887f, 2.5f, 11.0f, 10.566667f, 10.1f, -2.5236593f, 11.0f, 10.333333f, 9.8f, -0.32258065f},
        // 600 against the mean of 200, 0, 300, 400, 500 = 280.
        {10.3f, 0.97087379f, 2.1428571f, 11.0f, 10.433333f, 10.0f, -0.31948882f, 11.0f, 10.4f, 9.9f, 0.0f},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(d[i].Date);
        EXPECT_FLOAT_EQ(d[i].RefPrice, e[i].ref);
        EXPECT_NEAR(d[i].ChangeRate, e[i].change, 1e-5);
        if (e[i].ratio == 0)  // before five earlier days: absent (NaN on the day without volume)
            EXPECT_TRUE(isAbsent(d[i], &StockDayRecord::VolumeRatio));
        else
            EXPECT_FLOAT_EQ(d[i].VolumeRatio, e[i].ratio);
        EXPECT_FLOAT_EQ(d[i].HighPrice3, e[i].high3);
        EXPECT_FLOAT_EQ(d[i].FocusPrice3, e[i].focus3);
        EXPECT_FLOAT_EQ(d[i].LowPrice3, e[i].low3);
        EXPECT_NEAR(d[i].Ed3, e[i].ed3, 1e-5);
        EXPECT_FLOAT_EQ(d[i].HighPrice6, e[i].high6);
        EXPECT_FLOAT_EQ(d[i].FocusPrice6, e[i].focus6);
        EXPECT_FLOAT_EQ(d[i].LowPrice6, e[i].low6);
        EXPECT_NEAR(d[i].Ed6, e[i].ed6, 1e-5);
        // Too short a history for the longer windows; no public rule for the signal fields.
        EXPECT_EQ(d[i].FocusPrice10, 0);
        EXPECT_EQ(d[i].HighPrice30, 0);
        EXPECT_EQ(d[i].Ed30, 0);
        EXPECT_EQ(d[i].ReversalCount, 0);
        EXPECT_EQ(d[i].SignalCode, 0);
    }
    EXPECT_EQ(d[2].Volume, 0);
    EXPECT_EQ(d[3].Volume, 300);
    EXPECT_EQ(d[3].Amount, 320);
}

// The whole history at once, the history then one day at a time, and the later half before
// the earlier half all store the same bytes.
TEST(BarImport, WholeHistoryEqualsDayByDayAndBackfill) {
    test::TempDir dir;
    const fs::path whole = freshStore(dir, "whole");
    ASSERT_FALSE(importQuietly(whole, {sampleDir() / "vipdoc"}).error);

    const std::vector<std::string> files = {"sh/lday/sh600000.day", "sz/lday/sz300750.day", "sh/lday/sh688981.day"};
    const fs::path daily = freshStore(dir, "daily");
    const fs::path backfill = freshStore(dir, "backfill");
    for (const std::string& f : files) {
        const auto raw = readClientDays(sampleDir() / "vipdoc" / f);
        const std::size_t cut = raw.size() - 25;
        const fs::path day = dir / "feed" / fs::path(f).filename();
        writeClientDayFile(day, std::vector<RawDay>(raw.begin(), raw.begin() + static_cast<long>(cut)));
        ASSERT_FALSE(importQuietly(daily, {day}).error);
        for (std::size_t n = cut + 1; n <= raw.size(); ++n) {
            // The client file grows by a day each evening; each import adds exactly that day.
            writeClientDayFile(day, std::vector<RawDay>(raw.begin(), raw.begin() + static_cast<long>(n)));
            const auto o = importQuietly(daily, {day});
            ASSERT_FALSE(o.error);
            ASSERT_EQ(o.summary.stored, 1);
            ASSERT_EQ(o.summary.records, 1);  // only the new tail is read
        }
        // Later days first, then the whole file: the earlier days go in front, and the stored
        // days whose windows now reach them are derived again.
        const std::size_t half = raw.size() / 2;
        writeClientDayFile(day, std::vector<RawDay>(raw.begin() + static_cast<long>(half), raw.end()));
        ASSERT_FALSE(importQuietly(backfill, {day}).error);
        writeClientDayFile(day, raw);
        const auto o = importQuietly(backfill, {day});
        ASSERT_FALSE(o.error);
        EXPECT_EQ(o.summary.stored, static_cast<std::int64_t>(half));
        EXPECT_EQ(o.summary.derived, static_cast<std::int64_t>(half + 29));
        const fs::path stored =
            fs::path(f.starts_with("sh") ? "shdata" : "szdata") / (fs::path(f).stem().string().substr(2) + ".day");
        EXPECT_TRUE(test::readBytes(whole / stored) == test::readBytes(daily / stored)) << f;
        EXPECT_TRUE(test::readBytes(whole / stored) == test::readBytes(backfill / stored)) << f;
    }
}

// A history from the day files, then the newest day of the whole market from one CSV: the
// derivation takes its history from the stored days, so the store equals the one imported
// whole.
TEST(BarImport, OneDayCsvOfTheMarketContinuesTheStoredHistory) {
    test::TempDir dir;
    const fs::path whole = freshStore(dir, "whole");
    const fs::path daily = freshStore(dir, "daily");
    ASSERT_FALSE(importQuietly(whole, {sampleDir() / "vipdoc"}).error);
    std::string csv = "日期,股票代码,开盘,收盘,最高,最低,成交量,成交额,振幅,涨跌幅\n";
    auto price = [](std::uint32_t hundredths) {
        return std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
               std::to_string(hundredths % 100);
    };
    for (const char* market : {"sh", "sz"}) {
        for (const auto& e : fs::directory_iterator(sampleDir() / "vipdoc" / market / "lday")) {
            auto raw = readClientDays(e.path());
            const RawDay last = raw.back();
            raw.pop_back();
            writeClientDayFile(dir / "history" / market / "lday" / e.path().filename(), raw);
            char amount[64];
            std::snprintf(amount, sizeof amount, "%.3f", static_cast<double>(last.amount));
            csv += std::to_string(last.date) + "," + e.path().stem().string() + "," + price(last.open) + "," +
                   price(last.close) + "," + price(last.high) + "," + price(last.low) + "," +
                   std::to_string(std::llround(last.volume / 100.0)) + "," + amount + ",0,0\n";
        }
    }
    writeText(dir / "20230224.csv", csv);
    ASSERT_FALSE(importQuietly(daily, {dir / "history"}).error);
    const auto o = importQuietly(daily, {dir / "20230224.csv"});
    ASSERT_FALSE(o.error);
    EXPECT_EQ(o.summary.stored, 40);
    for (const char* market : {"shdata", "szdata"})
        for (const auto& e : fs::directory_iterator(whole / market))
            EXPECT_TRUE(test::readBytes(e.path()) == test::readBytes(daily / market / e.path().filename())) << e.path();
}

// The same day of 600000 (2023-02-24: open 7.22, high 7.26, low 7.18, close 7.18, 16681147
// shares, 120125000 yuan, previous close 7.23) in every dialect met in practice.
TEST(BarImport, TextDialectsTable) {
    struct Case {
        const char* file;
        std::string bytes;
        float refPrice;
    };
    const std::string gbkExport = utf8ToGbk(
        "600000 浦发银行 日线 不复权\r\n      日期\t    开盘\t    最高\t    最低\t    收盘\t    成交量\t    成交额\r\n"
        "2023/02/23\t7.25\t7.28\t7.23\t7.23\t11436500\t82899000.00\r\n"
        "2023/02/24\t7.22\t7.26\t7.18\t7.18\t16681147\t120125000.00\r\n#数据来源:通达信\r\n");
    const Case cases[] = {
        {"SH#600000.txt", gbkExport, 7.23f},
        {"export.txt",
         utf8ToGbk("600000 浦发银行 日线 不复权\n日期,开盘,最高,最低,收盘,成交量,成交额\n"
                   "2023/02/23,7.25,7.28,7.23,7.23,114365,82899000\n2023/02/24,7.22,7.26,7.18,7.18,166811,120125000\n"
                   "数据来源:通达信\n"),
         7.23f},  // volume in lots, comma-separated, old last line
        {"ak.csv",
         "\xEF\xBB\xBF日期,股票代码,开盘,收盘,最高,最低,成交量,成交额,振幅,涨跌幅\n"
         "2023-02-23,600000,7.25,7.23,7.28,7.23,114365,82899000.0,0.69,-0.14\n"
         "2023-02-24,600000,7.22,7.18,7.26,7.18,166811,120125000.0,1.11,-0.69\n",
         7.23f},
        {"ts.csv",
         "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
         "600000.SH,20230224,7.22,7.26,7.18,7.18,7.21,-0.03,-0.42,166811.47,120125.0\n"
         "600000.SH,20230223,7.25,7.28,7.23,7.23,7.24,-0.01,-0.14,114365.0,82899.0\n",
         7.21f},  // newest first; pre_close is the source's own reference price
        {"bs.csv",
         "date,code,open,high,low,close,preclose,volume,amount,adjustflag,turn,tradestatus,pctChg,isST\n"
         "2023-02-22,sh.600000,7.28,7.30,7.24,7.24,7.29,0,0,3,0,0,0,0\n"
         "2023-02-23,sh.600000,7.25,7.28,7.23,7.23,7.24,11436500,82899000.00,3,0.04,1,-0.14,0\n"
         "2023-02-24,sh.600000,7.22,7.26,7.18,7.18,7.23,16681147,120125000.00,3,0.06,1,-0.69,0\n",
         7.23f},  // a suspended day present with tradestatus 0
        {"gbk.csv",
         utf8ToGbk(
             "日期,股票代码,开盘,收盘,最高,最低,成交量,成交额\n20230223,sh600000,7.25,7.23,7.28,7.23,114365,82899000\n"
             "20230224,sh600000,7.22,7.18,7.26,7.18,166811,120125000\n"),
         7.23f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        const fs::path app = freshStore(dir);
        writeText(dir / "in" / c.file, c.bytes);
        const auto outcome = importQuietly(app, {dir / "in" / c.file});
        ASSERT_FALSE(outcome.error);
        EXPECT_EQ(outcome.summary.skippedFiles, 0) << (outcome.skipped.empty() ? "" : outcome.skipped[0].reason);
        const auto d = storedDays(app, "shdata", "600000");
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].Date, 20230223);
        EXPECT_EQ(d[1].Date, 20230224);
        EXPECT_EQ(d[1].Open, 7220);
        EXPECT_EQ(d[1].High, 7260);
        EXPECT_EQ(d[1].Low, 7180);
        EXPECT_EQ(d[1].Close, 7180);
        EXPECT_EQ(d[1].Volume, 166811);
        EXPECT_EQ(d[1].Amount, 120125);
        EXPECT_FLOAT_EQ(d[1].RefPrice, c.refPrice);
        EXPECT_NEAR(d[1].ChangeRate, (7.18 / c.refPrice - 1) * 100, 1e-4);
    }
}

// Files that cannot be read right are reported and leave nothing behind; the rest goes in.
TEST(BarImport, BadFilesReportedAndSkipped) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const fs::path in = dir / "vipdoc";
    writeClientDayFile(in / "sh" / "lday" / "sh600001.day", {{20240102, 1000, 1100, 900, 1050, 1.0e6f, 100000}});
    writeClientDayFile(in / "ds" / "lday" / "ds600001.day", {{20240102, 1000, 1100, 900, 1050, 1.0e6f, 100000}});
    // 4294967295 hundredths of a yuan is more than a stored Long holds in thousandths: the day is
    // stored with the high at the limit (see ADayAboveTheLimitIsStoredAtTheLimit).
    writeClientDayFile(in / "sz" / "lday" / "sz000002.day", {{20240102, 1000, 4294967295u, 900, 1050, 1.0e6f, 100000}});
    writeClientDayFile(in / "sz" / "lday" / "sz000003.day", {{20240102, 1000, 1100, 900, 1050, 1.0e6f, 100000}});
    auto truncated = test::readBytes(in / "sz" / "lday" / "sz000003.day");
    truncated.resize(20);
    test::writeBytes(in / "sz" / "lday" / "sz000003.day", truncated);
    writeText(in / "notes.csv", "a,b,c\n1,2,3\n");
    writeText(in / "sh" / "minline" / "sh600001.lc1", "minute bars");
    writeText(in / "prices.csv",
              "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
              "600003.HK,20240102,1,1,1,1,1,0,0,1,1\n600002.SH,20240102,1,1,1,1,1,0,0,1,1\n");

    const auto outcome = importQuietly(app, {in});
    ASSERT_FALSE(outcome.error);
    std::map<std::string, std::string> reasons;
    for (const auto& s : outcome.skipped) reasons[s.path.filename().string()] = s.reason;
    EXPECT_EQ(reasons.size(), 3u);
    EXPECT_EQ(reasons["ds600001.day"], "其他市场的日线，不存入");
    EXPECT_NE(reasons["sz000003.day"].find("文件不完整"), std::string::npos);
    EXPECT_EQ(reasons["notes.csv"], "无法识别的文件格式");
    EXPECT_EQ(outcome.summary.skippedFiles, 3);
    EXPECT_EQ(outcome.summary.rejected, 0);
    EXPECT_EQ(outcome.summary.otherMarket, 1);  // the Hong Kong row of prices.csv
    EXPECT_EQ(outcome.summary.stored, 3);
    ASSERT_EQ(outcome.atLimit.size(), 1u);
    EXPECT_NE(outcome.atLimit[0].reason.find("最高价"), std::string::npos) << outcome.atLimit[0].reason;
    EXPECT_EQ(storedDays(app, "szdata", "000002").at(0).High, kLongLimit);
    EXPECT_EQ(storedDays(app, "shdata", "600001").size(), 1u);
    EXPECT_EQ(storedDays(app, "shdata", "600002").size(), 1u);
    EXPECT_EQ(readNameTable(app / "szname.tbl")->size(), 1u);
}

// A day whose amount does not fit the thousand-yuan Long (2^41 yuan, 2.2 trillion, the
// Shenzhen index in October 2024 came near it) is stored at the limit and reported once; the days after
// it arrive, in a fresh store and in the next evening's import alike.
TEST(BarImport, ADayAboveTheLimitIsStoredAtTheLimit) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const fs::path file = dir / "vipdoc" / "sz" / "lday" / "sz399001.day";
    std::vector<RawDay> days = {{20241007, 1000000, 1010000, 990000, 1000000, 1.9e12f, 200000000u},
                                {20241008, 1050000, 1100000, 1040000, 1090000, 0x1p41f, 300000000u},
                                {20241009, 1080000, 1090000, 1000000, 1010000, 1.8e12f, 250000000u}};
    writeClientDayFile(file, days);
    const auto first = importQuietly(app, {dir / "vipdoc"});
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.summary.stored, 3);
    EXPECT_EQ(first.summary.rejected, 0);
    EXPECT_EQ(first.summary.atLimit, 1);
    ASSERT_EQ(first.atLimit.size(), 1u);
    EXPECT_EQ(first.atLimit[0].reason, "399001 20241008 的成交额 2199023256 超出存储范围，按上限 2147483647 存入");
    auto stored = storedDays(app, "szdata", "399001");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].Amount, kLongLimit);
    EXPECT_EQ(stored[1].Close, 10900000);
    EXPECT_EQ(stored[2].Amount, 1799999980);  // 1.8e12 as the file's Single holds it

    // The next evening: one more day; the day at the limit is not reported again.
    days.push_back({20241010, 1010000, 1020000, 1000000, 1015000, 1.2e12f, 200000000u});
    writeClientDayFile(file, days);
    const auto next = importQuietly(app, {dir / "vipdoc"});
    ASSERT_FALSE(next.error);
    EXPECT_EQ(next.summary.stored, 1);
    EXPECT_TRUE(next.atLimit.empty());
    EXPECT_EQ(storedDays(app, "szdata", "399001").size(), 4u);

    // A whole history read again (a CSV of every day) stores nothing and reports nothing.
    writeText(dir / "history.csv",
              "日期,股票代码,开盘,收盘,最高,最低,成交量,成交额,振幅,涨跌幅\n"
              "20241008,399001,10500,10900,11000,10400,30000000,2200000000000,0,0\n");
    const auto again = importQuietly(app, {dir / "history.csv"});
    ASSERT_FALSE(again.error);
    EXPECT_EQ(again.summary.stored, 0);
    EXPECT_TRUE(again.atLimit.empty());
}

// Day files of a market without a store are listed the first time a data directory meets them,
// then only counted. Beijing day files are stored like the others.
TEST(BarImport, OtherMarketDayFilesAreToldOncePerDataDirectory) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const RawDay day{20240102, 1000, 1100, 900, 1050, 1.0e6f, 100000};
    writeClientDayFile(dir / "in" / "sh" / "lday" / "sh600001.day", {day});
    writeClientDayFile(dir / "in" / "bj" / "lday" / "bj430047.day", {day});
    writeClientDayFile(dir / "in" / "ds" / "lday" / "ds600001.day", {day});
    const auto first = importQuietly(app, {dir / "in"});
    ASSERT_EQ(first.skipped.size(), 1u);
    EXPECT_TRUE(first.skipped[0].otherMarket);
    EXPECT_EQ(first.skipped[0].path.filename(), "ds600001.day");
    EXPECT_EQ(storedDays(app, "bjdata", "430047").size(), 1u);
    EXPECT_EQ(first.summary.skippedFiles, 1);
    for (int evening = 0; evening < 2; ++evening) {
        const auto later = importQuietly(app, {dir / "in"});
        EXPECT_TRUE(later.skipped.empty()) << evening;
        EXPECT_EQ(later.summary.otherMarketFiles, 1) << evening;
        EXPECT_EQ(later.summary.skippedFiles, 1) << evening;
    }
    // Another data directory is told again.
    EXPECT_EQ(importQuietly(freshStore(dir, "other"), {dir / "in"}).skipped.size(), 1u);
}

// Text files that would be read wrong are refused whole, each with its reason.
TEST(BarImport, RefusedTextFilesTable) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    const std::string header = "日期\t开盘\t最高\t最低\t收盘\t成交量\t成交额\n";
    const Case cases[] = {
        {"SH#600000.txt",
         utf8ToGbk("600000 浦发银行 日线 前复权\n" + header + "2024/01/02\t7.2\t7.3\t7.1\t7.2\t100\t720\n"),
         "这是前复权数据；只能存入不复权数据，请在软件中选择“不复权”重新导出"},
        {"bs.csv",
         "date,code,open,high,low,close,preclose,volume,amount,adjustflag,turn,tradestatus,pctChg,isST\n"
         "2024-01-02,sh.600000,7.2,7.3,7.1,7.2,7.1,10000,72000,2,0.1,1,1.4,0\n",
         "这是复权数据（adjustflag 不是 3）；只能存入不复权数据"},
        // Amount ÷ volume is 36 times the close: neither shares nor lots.
        {"SH#600001.txt",
         utf8ToGbk("600001 邯郸钢铁 日线 不复权\n" + header + "2024/01/02\t7.2\t7.3\t7.1\t7.2\t1000\t259200\n"),
         "成交量单位无法确定（成交额 ÷ 成交量 与价格不符）"},
        {"ak.csv", "日期,股票代码,开盘,收盘,最高,最低,成交量,成交额\n2024-13-02,600000,7.2,7.2,7.3,7.1,100,72000\n",
         "第 2 行的日期无法识别：2024-13-02"},
        {"ts.csv",
         "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
         "600000.SH,20240102,7.2,7.3,7.1,abc,7.1,0,0,100,72\n",
         "第 2 行的数值无法识别：abc"},
        {"quote.csv",
         "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n\"600000.SH,20240102\n",
         "文本格式有误（引号不成对）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        const fs::path app = freshStore(dir);
        writeText(dir / c.file, c.bytes);
        const auto outcome = importQuietly(app, {dir / c.file});
        ASSERT_FALSE(outcome.error);
        ASSERT_EQ(outcome.skipped.size(), 1u);
        EXPECT_EQ(outcome.skipped[0].reason, c.reason);
        EXPECT_EQ(outcome.summary.stored, 0);
        EXPECT_TRUE(test::treeFiles(app / "shdata").empty());
    }
}

// Names from the export's title, a name list, the table, or else the code.
TEST(BarImport, NamesTable) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const RawDay day{20240102, 1000, 1100, 900, 1050, 1.0e6f, 100000};
    for (const char* f : {"sh688981.day", "sh688111.day", "sh600000.day", "sz000001.day", "sz300999.day"})
        writeClientDayFile(dir / "in" / f, {day});
    writeText(dir / "names.csv",
              "ts_code,symbol,name,area\n688981.SH,688981,中芯国际-U,上海\n"
              "688111.SH,688111,金山办公-UW,北京\n300999.SZ,300999,金龙鱼粮油食品股份,上海\n");
    writeText(dir / "in" / "SH#600000.txt",
              utf8ToGbk("600000 浦发银行 日线 不复权\n日期\t开盘\t最高\t最低\t收盘\t成交量\t成交额\n"
                        "2024/01/03\t10.5\t10.6\t10.4\t10.5\t100000\t1050000\n"));
    const auto outcome = importQuietly(app, {dir / "in"}, {dir / "names.csv"});
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.summary.newStocks, 5);
    EXPECT_EQ(outcome.summary.noName, 1);
    const auto sh = *readNameTable(app / "shname.tbl");
    const auto sz = *readNameTable(app / "szname.tbl");
    ASSERT_EQ(sh.size(), 3u);
    ASSERT_EQ(sz.size(), 2u);
    std::map<std::string, std::string> names;
    for (const auto& r : sh) names[r.code()] = r.name();
    for (const auto& r : sz) names[r.code()] = r.name();
    EXPECT_EQ(names["688981"], "中芯国际");
    EXPECT_EQ(names["688111"], "金山办公");
    EXPECT_EQ(names["600000"], "浦发银行");
    EXPECT_EQ(names["000001"], "000001");    // no name known anywhere
    EXPECT_EQ(names["300999"], "金龙鱼粮");  // 8 GBK bytes
    EXPECT_EQ(storedNameOf("万科Ａ-W"), utf8ToGbk("万科Ａ"));
    EXPECT_EQ(storedNameOf("ST AB"), "ST AB");
    EXPECT_EQ(storedNameOf("XY中芯国际"), std::string("XY") + utf8ToGbk("中芯国"));  // a character is never split

    // Imported again without the list: the names stay as the table has them.
    const auto again = importQuietly(app, {dir / "in"});
    EXPECT_EQ(again.summary.newStocks, 0);
    EXPECT_EQ(again.summary.renamedStocks, 0);
    const auto kept = *readNameTable(app / "shname.tbl");
    const auto smic = std::find_if(kept.begin(), kept.end(), [](const NameRecord& r) { return r.code() == "688981"; });
    ASSERT_NE(smic, kept.end());
    EXPECT_EQ(smic->name(), "中芯国际");
}

// A name longer than a name record holds is kept whole in the full-name table beside it (the
// 8-byte name table is written as before), and a name list alone renames the stored stocks.
TEST(BarImport, FullNamesAndANamesOnlyImport) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    const RawDay day{20240102, 1000, 1100, 900, 1050, 1.0e6f, 100000};
    for (const char* f : {"sh510300.day", "sz159915.day", "sz000001.day"}) writeClientDayFile(dir / "in" / f, {day});
    writeText(dir / "names.csv", "code,name\nsh510300,沪深300ETF\nsz159915,创业板ETF\nsz000001,平安银行\n");
    ASSERT_FALSE(importQuietly(app, {dir / "in"}, {dir / "names.csv"}).error);
    EXPECT_EQ(readNameTable(app / "shname.tbl")->at(0).name(), "沪深300E");
    EXPECT_EQ(textOf(app / "hfqmc.txt"), "market\tcode\tname\nsh\t510300\t沪深300ETF\nsz\t159915\t创业板ETF\n");
    const FullNames full = *readFullNames(Store(app));
    EXPECT_EQ(full.shown(Market::Shanghai, "510300", "沪深300E"), "沪深300ETF");
    EXPECT_EQ(full.shown(Market::Shenzhen, "000001", "平安银行"), "平安银行");
    // A record renamed since (by an import file that knows only 8 bytes) shows its own name.
    EXPECT_EQ(full.shown(Market::Shenzhen, "159915", "创业板X"), "创业板X");

    // A names-only import renames what is stored and adds no stock.
    writeText(dir / "renamed.csv", "code,name\nsh510300,沪深300ETF华泰柏瑞\nsz000001,平安银行股份\nsz000002,万科Ａ\n");
    const auto renamed = importQuietly(app, {dir / "renamed.csv"});
    ASSERT_FALSE(renamed.error);
    EXPECT_EQ(renamed.summary.renamedStocks, 2);  // their 8 bytes stay: new full names
    EXPECT_EQ(renamed.summary.newStocks, 0);
    EXPECT_EQ(readNameTable(app / "szname.tbl")->size(), 2u);
    EXPECT_EQ(textOf(app / "hfqmc.txt"),
              "market\tcode\tname\nsh\t510300\t沪深300ETF华泰柏瑞\n"
              "sz\t000001\t平安银行股份\nsz\t159915\t创业板ETF\n");

    // Wherever a name is shown: the lists of the command line, their CSV, the chart's label.
    const auto list = test::runCli({"--appdir", app.string(), "list", "sz", "--csv", (dir / "sz.csv").string()});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("\t159915\t创业板ETF\t"), std::string::npos) << list.out;
    EXPECT_NE(textOf(dir / "sz.csv").find(",平安银行股份,"), std::string::npos);
    ChartSession chart(app);
    ASSERT_EQ(*chart.open(), ChartSession::Opened::Stock);
    EXPECT_EQ(chart.nameText(), "平安银行股份");  // the first listed: 000001
}

// convert then append stores the same bytes as import; the converted file carries the index
// records that the file check looks for, and a file without them says why it fails.
TEST(BarImport, ConvertThenAppendEqualsImport) {
    test::TempDir dir;
    const fs::path viaImport = freshStore(dir, "a");
    const fs::path viaAppend = freshStore(dir, "b");
    fs::copy(sampleDir() / "vipdoc", dir / "vipdoc", fs::copy_options::recursive);
    fs::permissions(dir / "vipdoc", fs::perms::owner_write, fs::perm_options::add);  // the sample is read-only
    for (const auto& e : fs::recursive_directory_iterator(dir / "vipdoc"))
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    const auto index = readClientDays(dir / "vipdoc" / "sh" / "lday" / "sh600000.day");
    writeClientDayFile(dir / "vipdoc" / "sh" / "lday" / "sh000001.day", index);  // an index's file
    ASSERT_FALSE(importQuietly(viaImport, {dir / "vipdoc"}).error);

    auto run = test::runCli({"convert", (dir / "vipdoc").string(), "--out", (dir / "all.day").string(), "--names",
                             (sampleDir() / "names.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File\tRecords\tStocks\tIndexRecords\n" + (dir / "all.day").string() + "\t" +
                           std::to_string(38654 + index.size()) + "\t41\t" + std::to_string(index.size()) + "\n");
    EXPECT_TRUE(checkImportFile(dir / "all.day")->passed);
    ASSERT_FALSE(test::append(viaAppend, dir / "all.day").error);
    for (const char* market : {"shdata", "szdata"})
        for (const auto& e : fs::directory_iterator(viaImport / market))
            EXPECT_TRUE(test::readBytes(e.path()) == test::readBytes(viaAppend / market / e.path().filename()))
                << e.path();

    run = test::runCli({"convert", (sampleDir() / "vipdoc").string(), "--out", (dir / "stocks.day").string()});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("没有一条记录的股票名称含“上”或“深”"), std::string::npos) << run.err;
}

// Screening on the derived fields of the real bars lists exactly the stocks a plain look at
// their newest five days finds.
TEST(BarImport, ScreeningOnImportedVolumeRatio) {
    test::TempDir dir;
    const fs::path app = freshStore(dir);
    ASSERT_FALSE(importQuietly(app, {sampleDir()}).error);
    Formula formula = Formula::defaults();
    formula[ConditionId::VolumeRatio] = Condition{true, Compare::Greater, "", "", 1.2};
    formula.searchWindow = 5;
    const auto plan = planRun(formula);
    ASSERT_TRUE(plan.ok());
    const Store store(app);
    for (Market market : {Market::Shanghai, Market::Shenzhen}) {  // the sample's markets
        const auto outcome = runScreening(app, market, plan->settings, plan->window.n);
        ASSERT_TRUE(outcome.ok());
        std::vector<std::string> listed, expected;
        for (const ScreenedStock& s : outcome->listed) listed.push_back(s.entry.codeText());
        const auto names = *readNameTable(store.nameTablePath(market));
        for (const NameRecord& n : names) {
            const auto days = storedDays(app, dayDirName(market), n.code());
            if (std::any_of(days.end() - 5, days.end(), [](const StockDayRecord& d) { return d.VolumeRatio >= 1.2f; }))
                expected.push_back(n.code());
        }
        EXPECT_EQ(listed, expected);
        EXPECT_FALSE(expected.empty());
    }
}

std::string readText(const fs::path& path) {
    const auto bytes = test::readBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A source's pre-close below the close before it is an ex-rights day: the event it implies is
// recorded for the adjusted view, whether the history comes at once or after the recent days.
// Half a fen is rounding; a higher pre-close implies nothing; an event the user imported for
// the same stock and day is kept.
TEST(BarImport, PreCloseBelowThePreviousCloseRecordsTheImpliedEvent) {
    const std::string header = "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
    const std::string history =
        "600000.SH,20240102,15.00,15.00,15.00,15.00,14.90,0,0,1000,1500\n"
        "600000.SH,20240103,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
        "600000.SH,20240104,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
        "600000.SH,20240105,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n"
        "000001.SZ,20240102,12.00,12.00,12.00,12.00,12.00,0,0,1000,1200\n"
        "000001.SZ,20240103,12.00,12.00,12.00,12.00,12.00,0,0,1000,1200\n"
        "000001.SZ,20240104,12.00,12.00,12.00,12.00,12.00,0,0,1000,1200\n"
        "000001.SZ,20240105,12.00,12.00,12.00,12.00,12.00,0,0,1000,1200\n";
    const std::string recent =
        "600000.SH,20240108,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"  // 10转5
        "600000.SH,20240109,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"
        "600000.SH,20240110,10.00,10.00,10.00,10.00,9.996,0,0,1000,1000\n"  // rounding
        "600000.SH,20240111,10.00,10.00,10.00,10.00,10.02,0,0,1000,1000\n"  // higher: no event
        "000001.SZ,20240108,11.50,11.50,11.50,11.50,11.50,0,0,1000,1150\n"  // 10派5
        "000001.SZ,20240109,11.50,11.50,11.50,11.50,11.50,0,0,1000,1150\n";
    const std::string eventsHeader = "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price\n";
    struct Case {
        const char* how;
        std::vector<std::string> files;  // imported one after the other
    };
    const Case cases[] = {
        {"at once", {header + recent + history}},
        {"recent days first", {header + recent, header + history}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test::TempDir dir;
        const std::string app = freshStore(dir).string();
        writeText(dir / "given.csv", eventsHeader + "000001.SZ,20240108,5,0,0,0,0\n");
        ASSERT_EQ(test::runCli({"--appdir", app, "import-events", (dir / "given.csv").string()}).status, 0);
        std::int64_t implied = 0;
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            const fs::path csv = dir / ("bars" + std::to_string(k) + ".csv");
            writeText(csv, c.files[k]);
            const auto run = test::runCli({"--appdir", app, "import", csv.string()});
            ASSERT_EQ(run.status, 0) << run.err;
            implied += std::stoll(run.out.substr(run.out.find_last_of('\t') + 1));
        }
        EXPECT_EQ(implied, 1);
        EXPECT_EQ(readText(dir / "app" / "shcqcx.csv"), eventsHeader + "600000,20240108,0,0,5,0,0\n");
        EXPECT_EQ(readText(dir / "app" / "szcqcx.csv"), eventsHeader + "000001,20240108,5,0,0,0,0\n");
        const auto storedSh = test::readBytes(dir / "app" / "shdata" / "600000.day");

        // The raw MA5 of the ex-day falls off the cliff; the adjusted one does not.
        const auto ma5 = [&](const char* market, const char* code, bool adjusted) {
            std::vector<std::string> args = {"--appdir", app, "indicators", market, code, "--last", "1"};
            if (adjusted) args.push_back("--adjusted");
            const auto run = test::runCli(args);
            EXPECT_EQ(run.status, 0) << run.err;
            const auto row = run.out.find('\n') + 1;
            const auto tab = run.out.find('\t', row) + 1;
            return run.out.substr(tab, run.out.find('\t', tab) - tab);
        };
        EXPECT_EQ(ma5("sh", "600000", false), "11.000");  // 15, 10, 10, 10, 10
        EXPECT_EQ(ma5("sh", "600000", true), "10.000");
        EXPECT_EQ(ma5("sz", "000001", false), "11.800");  // 12, 12, 12, 11.5, 11.5
        EXPECT_EQ(ma5("sz", "000001", true), "11.500");   // 12 − 0.5 cash
        const fs::path png = dir / "adjusted.png";
        const auto chart =
            test::runCli({"--appdir", app, "chart", "sh", "600000", "--png", png.string(), "--adjusted"});
        EXPECT_EQ(chart.status, 0) << chart.err;
        EXPECT_TRUE(fs::exists(png));

        // Importing the same days again implies nothing new and leaves every file as it was.
        const fs::path again = dir / "again.csv";
        writeText(again, header + recent + history);
        const auto run = test::runCli({"--appdir", app, "import", again.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(run.out.find_last_of('\t') + 1), "0\n");
        EXPECT_EQ(readText(dir / "app" / "shcqcx.csv"), eventsHeader + "600000,20240108,0,0,5,0,0\n");
        EXPECT_EQ(test::readBytes(dir / "app" / "shdata" / "600000.day"), storedSh);
    }
}

TEST(BarImport, ImpliedEventTable) {
    struct Case {
        double previousClose, preClose;
        double transferPer10;  // negative: no event
    };
    const Case cases[] = {
        {15.00, 10.00, 5},   // 10转5
        {10.00, 9.996, -1},  // half a fen and less is the source's rounding
        {10.00, 9.995, -1},
        {1800.00, 1799.995, -1},  // also where a Single holds the pre-close less exactly
        {10.00, 9.99, 10.0 / 9.99 * 10 - 10},
        {10.00, 10.02, -1},  // above the previous close: no ex-rights price
        {0, 10.00, -1},
        {10.00, 0, -1},
        {11.00, 1.00, 100},  // 10转100: the deepest fall the events file holds
        {11.01, 1.00, -1},   // deeper: damage or another security, no event the file could keep
        {504.38, 4.92, -1},
    };
    for (const Case& c : cases) {
        const auto e = impliedEvent("600000", 20240108, c.previousClose, static_cast<float>(c.preClose));
        SCOPED_TRACE(testing::Message() << c.previousClose << " " << c.preClose);
        ASSERT_EQ(e.has_value(), c.transferPer10 >= 0);
        if (!e) continue;
        EXPECT_NEAR(e->transferPer10, c.transferPer10, 1e-5);
        EXPECT_NEAR(exRightsReferencePrice(c.previousClose, *e), c.preClose, 1e-5);
        EXPECT_EQ(e->cashPer10 + e->bonusPer10 + e->rightsPer10 + e->rightsPrice, 0);
    }
}

TEST(BarImport, CliSummaryAndDailyTail) {
    test::TempDir dir;
    const std::string app = (dir / "app").string();
    auto run = test::runCli({"--appdir", app, "import", (sampleDir() / "vipdoc").string(), "--names",
                             (sampleDir() / "names.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Records\tStored\tDuplicates\tRejected\tOtherMarket\tNewStocks\tRenamedStocks\tTrailingBytes\tDerived\tSk"
              "ippedFiles\tNoName\tImpliedEvents\n"
              "38654\t38654\t0\t0\t0\t40\t0\t0\t38654\t0\t0\t0\n");
    run = test::runCli({"--appdir", app, "import", (sampleDir() / "vipdoc").string()});
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1), "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");
    // Nothing to import is a failure, with the reason for each path.
    run = test::runCli({"--appdir", app, "import", (dir / "none").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("跳过 " + (dir / "none").string() + "：文件或目录不存在"), std::string::npos);
    EXPECT_NE(run.err.find("所选位置没有可导入的日线数据"), std::string::npos);
    EXPECT_EQ(test::runCli({"--appdir", app, "import"}).status, 2);
}

}  // namespace
}  // namespace hf
