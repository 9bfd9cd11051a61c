/*
 * Tests the check of an import file and the preview it gives. Each test builds `ImportRecord`s,
 * writes them with `writeImportFile` and, where needed, appends loose bytes. `checkImportFile`
 * must then report whether the file passes, how many whole records and trailing bytes it holds,
 * one sentence saying why it failed, and three preview rows when it passes. `nameMarksMarket` and
 * `previewRow` are also tested on their own, on raw GBK bytes and raw record bytes.
 */
#include "import/import_check.h"

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "import/demo_import.h"
#include "import/import_record.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

// The day's fields are in thousandths, so Open 12500, Close 1234567 and Volume 8000 are expected
// in the preview as "12.5", "1234.567" and "8".
ImportRecord record(std::string_view nameUtf8, std::string_view code, std::int32_t date = 20240102) {
    ImportRecord r;
    r.setNameBytes(utf8ToGbk(nameUtf8));
    r.setCodeBytes(code);
    r.setMarket(1);
    StockDayRecord d;
    d.Date = date;
    d.Open = 12500;
    d.Close = 1234567;
    d.Volume = 8000;
    r.setDay(d);
    return r;
}

// count records, the one at markAt named markName, the others "浦发银行"; extra trailing bytes.
std::filesystem::path makeFile(const test::TempDir& dir, int count, int markAt, std::string_view markName,
                               int trailing = 0) {
    std::vector<ImportRecord> records;
    // A `markAt` of -1 matches no index, so every record then carries "浦发银行" and no name contains
    // 上 or 深.
    for (int i = 0; i < count; ++i) records.push_back(record(i == markAt ? markName : "浦发银行", "600000"));
    const auto path = dir / "in.day";
    EXPECT_TRUE(writeImportFile(path, records).ok());
    auto bytes = test::readBytes(path);
    // The 0x41 bytes go after the written records, so they never make a whole record; the check
    // must report them as `trailingBytes` and leave them out of `records`.
    bytes.resize(bytes.size() + static_cast<std::size_t>(trailing), std::byte{0x41});
    test::writeBytes(path, bytes);
    return path;
}

TEST(ImportCheck, VerdictTable) {
    struct Case {
        int count;
        int markAt;
        const char* name;
        int trailing;
        bool passes;
        std::int64_t records;
    };
    // A file passes only with at least 21 whole records and at least one name holding 上 or 深.
    // "上证指数" with count 1 still fails on count, and {20,3,...,200} fails because the 200 loose
    // bytes are expected to add no record.
    const Case cases[] = {
        {21, 20, "深发展A", 0, true, 21},   // exactly 21 with one "深"
        {20, 19, "深发展A", 0, false, 20},  // cut to 20
        {21, 0, "上海机场", 0, true, 21},
        {500, -1, "", 0, false, 500},  // long, no name marks a market
        {1, 0, "上证指数", 0, false, 1},
        {21, 3, "深证成指", 150, true, 21},   // partial last record reported, not counted
        {20, 3, "深证成指", 200, false, 20},  // 20 whole records and a partial one: too few
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const auto path = makeFile(dir, c.count, c.markAt, c.name, c.trailing);
        const auto check = checkImportFile(path);
        ASSERT_TRUE(check.ok());
        EXPECT_EQ(check->passed, c.passes) << c.count << " " << c.name;
        EXPECT_EQ(check->records, c.records);
        EXPECT_EQ(check->trailingBytes, c.trailing);
        // Preview rows are expected only for a file that passes, and then exactly three.
        EXPECT_EQ(check->preview.size(), c.passes ? 3u : 0u);
        // A failed check says why in one sentence.
        const std::string why =
            c.passes          ? ""
            : c.records <= 20 ? "文件只有 " + std::to_string(c.records) + " 条完整记录，至少需要 21 条。"
                              : "没有一条记录的股票名称含“上”或“深”：数据文件应含指数记录（如上证指数、深证成指）。";
        EXPECT_EQ(check->reason, why) << c.count;
    }
}

TEST(ImportCheck, MarketCharacterMustBeAWholeCharacter) {
    // `nameMarksMarket` takes GBK bytes, so the UTF-8 literals are converted first.
    EXPECT_TRUE(nameMarksMarket(utf8ToGbk("A深")));
    EXPECT_TRUE(nameMarksMarket(utf8ToGbk("上")));
    // B0 C9 | EE A1: the bytes of "深" (C9 EE) appear only across two characters.
    EXPECT_FALSE(nameMarksMarket("\xB0\xC9\xEE\xA1"));
    EXPECT_FALSE(nameMarksMarket(utf8ToGbk("浦发银行")));
}

TEST(ImportCheck, PreviewShowsFirstThreeRecordsCut) {
    test::TempDir dir;
    std::vector<ImportRecord> records;
    records.push_back(record("深", "12345678", 20240102));        // code of 8 shown as 6
    records.push_back(record("深发展银行", "000001", 20240103));  // 5 characters cut to 4 (name field holds 4)
    records.back().setMarket(2);
    records.push_back(record("上证", "1", 20240104));
    for (int i = 0; i < 20; ++i) records.push_back(record("浦发银行", "600000"));
    const auto path = dir / "p.day";
    ASSERT_TRUE(writeImportFile(path, records).ok());
    const auto check = checkImportFile(path);
    ASSERT_TRUE(check.ok());
    ASSERT_TRUE(check->passed);
    ASSERT_EQ(check->preview.size(), 3u);
    const auto& r = check->preview[0];
    EXPECT_EQ(r.date, "20240102");
    EXPECT_EQ(r.code, "123456");
    EXPECT_EQ(r.name, "深");
    EXPECT_EQ(r.open, "12.5");
    EXPECT_EQ(r.close, "1234.567");
    EXPECT_EQ(r.volume, "8");
    EXPECT_EQ(check->preview[1].name, "深发展银");
    EXPECT_EQ(check->preview[2].code, "1");
}

TEST(ImportCheck, PreviewPricesAndVolumeInThousandthsAsPlainDecimals) {
    struct Case {
        std::int32_t raw;
        const char* shown;
    };
    // Each raw value is divided by 1000 and printed without trailing zeros or an exponent. For
    // example 123000000 shows as "123000" and 1 as "0.001", up to the int32 maximum 2147483647
    // shown as "2147483.647".
    const Case cases[] = {
        {12500, "12.5"},
        {1234567, "1234.567"},
        {8000, "8"},
        {0, "0"},
        {1, "0.001"},
        {-1500, "-1.5"},
        {10000000, "10000"},
        {100000000, "100000"},
        {2000000000, "2000000"},
        {123000000, "123000"},
        {2147483647, "2147483.647"},
    };
    for (const auto& c : cases) {
        ImportRecord r;
        StockDayRecord d;
        d.Open = c.raw;
        d.Close = c.raw;
        d.Volume = c.raw;
        r.setDay(d);
        // `previewRow` reads the record's raw bytes, so a default record with only its day set is
        // enough here.
        const PreviewRow row = previewRow(r.bytes.data());
        EXPECT_EQ(row.open, c.shown) << c.raw;
        EXPECT_EQ(row.close, c.shown) << c.raw;
        EXPECT_EQ(row.volume, c.shown) << c.raw;
    }
}

TEST(ImportCheck, PreviewCutsByCharacters) {
    ImportRecord r;
    // Eight ASCII letters in the name field: shown as the first four characters.
    r.setNameBytes("ABCDEFGH");
    r.setCodeBytes("AB12CD34");
    EXPECT_EQ(previewRow(r.bytes.data()).name, "ABCD");
    // An eight-character code field is cut to six characters, the same cut as "12345678" to
    // "123456" above.
    EXPECT_EQ(previewRow(r.bytes.data()).code, "AB12CD");
}

}  // namespace
}  // namespace hf
