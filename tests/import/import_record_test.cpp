/*
 * Checks the 212-byte import record layout and the demo import generator. ImportRecord setters
 * write a GBK name, a blank-padded code, a float market number and an embedded StockDayRecord at
 * fixed offsets, and its getters read them back trimmed. The tests read the raw bytes with the
 * little-endian helpers to pin each offset. The demo generator must give the same records for the
 * same seed, use trading days only, keep prices consistent, and produce signals and marks only now
 * and then.
 */
#include "import/import_record.h"

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "base/le.h"
#include "import/demo_import.h"
#include "import/import_check.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

TEST(ImportRecord, FieldsAtTheirOffsets) {
    ImportRecord r;
    r.setNameBytes(utf8ToGbk("浦发银行"));
    r.setCodeBytes("600000");
    r.setMarket(1);
    StockDayRecord d;
    d.Date = 20030101;
    d.Open = 12340;
    d.Close = 12500;
    d.Volume = 123456;
    d.MarkCode = 10;
    d.ScreenMark = 1;
    r.setDay(d);

    const std::byte* p = r.bytes.data();
    // Four GBK characters at two bytes each fill the 8-byte name exactly; the code follows at 8
    // and the market float at 16.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 8), utf8ToGbk("浦发银行"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 8), 8), "600000  ");
    EXPECT_EQ(le::getF32(p + 16), 1.0f);
    // The embedded day record starts at 20 with its date, so Open is at 24, Close at 36 and Volume
    // at 44.
    EXPECT_EQ(le::getI32(p + 20), 20030101);
    EXPECT_EQ(le::getI32(p + 24), 12340);
    EXPECT_EQ(le::getI32(p + 36), 12500);
    EXPECT_EQ(le::getI32(p + 44), 123456);
    EXPECT_EQ(le::getF32(p + 188), 10.0f);
    EXPECT_EQ(le::getF32(p + 196), 1.0f);  // ScreenMark of the embedded record, never used
    EXPECT_EQ(r.codeBytes(), "600000");
    EXPECT_EQ(gbkToUtf8(r.nameBytes()), "浦发银行");
    EXPECT_EQ(r.day().Date, 20030101);
}

TEST(ImportRecord, ShortTextIsBlankPaddedAndReadBackTrimmed) {
    ImportRecord r;
    r.setNameBytes(utf8ToGbk("万科"));
    r.setCodeBytes("2");
    // 万科 takes 4 GBK bytes and is padded with 4 blanks; the code "2" is left-aligned and padded to
    // 8 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes.data()), 16), utf8ToGbk("万科") + "    2       ");
    EXPECT_EQ(r.codeBytes(), "2");
    EXPECT_EQ(gbkToUtf8(r.nameBytes()), "万科");
}

TEST(DemoImport, SameSeedSameBytesAndTradingDaysOnly) {
    DemoImportOptions o;
    o.stocks = 6;
    o.days = 12;
    o.start = 20240105;  // a Friday
    const auto a = makeDemoImport(o);
    const auto b = makeDemoImport(o);
    // 8 records per trading day for 6 stocks over 12 days.
    ASSERT_EQ(a.size(), 8u * 12u);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].bytes, b[i].bytes);
    o.seed = 2;
    const auto c = makeDemoImport(o);
    // A different seed changes the record after the two indices.
    EXPECT_NE(a[2].bytes, c[2].bytes);

    // From Friday 20240105 the next two trading days are Monday and Tuesday, skipping the weekend.
    EXPECT_EQ(tradingDays(20240105, 3), (std::vector<std::int32_t>{20240105, 20240108, 20240109}));
    EXPECT_EQ(gbkToUtf8(a[0].nameBytes()), "上证指数");
    EXPECT_EQ(gbkToUtf8(a[1].nameBytes()), "深证成指");
    for (const auto& r : a) {
        const auto d = r.day();
        EXPECT_TRUE(r.market() == 1 || r.market() == 2);
        EXPECT_LE(d.Low, d.Open);
        EXPECT_LE(d.Low, d.Close);
        EXPECT_GE(d.High, d.Open);
        EXPECT_GE(d.High, d.Close);
        EXPECT_GT(d.Volume, 0);
        // The 30-day focus price lies between the 30-day low and high.
        EXPECT_GE(d.HighPrice30, d.FocusPrice30);
        EXPECT_LE(d.LowPrice30, d.FocusPrice30);
    }
}

TEST(DemoImport, LongRunCarriesSignalsAndMarks) {
    DemoImportOptions o;
    o.stocks = 40;
    o.days = 250;
    const auto records = makeDemoImport(o);
    int signal1 = 0, signal2 = 0, flags = 0, mark1 = 0, mark10 = 0;
    for (const auto& r : records) {
        const auto d = r.day();
        signal1 += d.SignalCode == 1;
        signal2 += d.SignalCode == 2;
        flags += d.SignalFlag > 0;
        mark1 += d.MarkCode == 1;
        mark10 += d.MarkCode == 10;
    }
    const int n = static_cast<int>(records.size());
    for (int count : {signal1, signal2, flags, mark1, mark10}) {
        EXPECT_GT(count, 0);
        EXPECT_LT(count, n / 10);  // occasional, not everyday
    }
}

}  // namespace
}  // namespace hf
