#include <gtest/gtest.h>

#include "base/gbk.h"
#include "query/condition_eval.h"
#include "query/formula_record.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

std::vector<std::byte> encoded(const FormulaRecord& r) {
    std::vector<std::byte> raw(FormulaRecord::kSize);
    r.encode(std::span<std::byte, FormulaRecord::kSize>(raw.data(), FormulaRecord::kSize));
    return raw;
}

TEST(FormulaRecord, EveryElementAtItsOffset) {
    FormulaInputs in = FormulaInputs::defaults();
    in.checks[1] = true;
    in.checks[14] = true;
    in.numbers[0] = 5;
    in.numbers[11] = -2.5;
    in.operands[1] = "焦点3";
    in.operands[23] = "ED30";
    FormulaRecord r;
    in.fillRecord(r, "  一二三四五六七八九十  ");
    const auto raw = encoded(r);
    ASSERT_EQ(raw.size(), 743u);

    // The expected bytes, built by hand from the layout.
    std::vector<std::byte> want(743, std::byte{0});
    auto put16 = [&](std::size_t at, int v) {
        want[at] = std::byte(static_cast<unsigned>(v) & 0xFF);
        want[at + 1] = std::byte((static_cast<unsigned>(v) >> 8) & 0xFF);
    };
    put16(1 + 2 * 1, -1);
    put16(1 + 2 * 14, -1);
    for (int i : {1, 2, 4, 6, 9, 10, 12, 14, 16, 18, 21, 23, 25, 26, 30, 32, 34, 36, 39, 41}) put16(43 + 2 * i, -1);
    auto putDouble = [&](std::size_t at, const unsigned char (&bytes)[8]) {
        for (int i = 0; i < 8; ++i) want[at + i] = std::byte(bytes[i]);
    };
    const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    const unsigned char five[8] = {0, 0, 0, 0, 0, 0, 0x14, 0x40};
    const unsigned char minus25[8] = {0, 0, 0, 0, 0, 0, 0x04, 0xC0};
    for (int i = 0; i < 12; ++i) putDouble(165 + 8 * i, one);
    putDouble(165, five);
    putDouble(165 + 8 * 11, minus25);
    for (int k = 1; k <= 23; ++k)
        for (int b = 0; b < 10; ++b) want[413 + 10 * k + b] = std::byte{' '};
    // "焦点3" in GBK: BD B9 B5 E3 33
    const unsigned char focus3[] = {0xBD, 0xB9, 0xB5, 0xE3, 0x33};
    for (int b = 0; b < 5; ++b) want[413 + 10 + b] = std::byte(focus3[b]);
    const char* ed30 = "ED30";
    for (int b = 0; b < 4; ++b) want[413 + 230 + b] = std::byte(ed30[b]);
    // 一二三四五六七八九十 in GBK, exactly 20 bytes.
    const unsigned char name[] = {0xD2, 0xBB, 0xB6, 0xFE, 0xC8, 0xFD, 0xCB, 0xC4, 0xCE, 0xE5,
                                  0xC1, 0xF9, 0xC6, 0xDF, 0xB0, 0xCB, 0xBE, 0xC5, 0xCA, 0xAE};
    for (int b = 0; b < 20; ++b) want[723 + b] = std::byte(name[b]);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(static_cast<int>(raw[i]), static_cast<int>(want[i])) << "offset " << i;

    const auto back = FormulaRecord::decode(std::span<const std::byte, 743>(raw.data(), 743));
    EXPECT_EQ(back.nameText(), "一二三四五六七八九十");
    EXPECT_EQ(back.nameStored(), "一二三四五六七八九十");
    EXPECT_EQ(encoded(back), raw);
}

TEST(FormulaRecord, ReservedElementsKeepTheWorkingRecord) {
    FormulaRecord working;
    working.Tag = 7;
    working.Switches[0] = 3;
    working.Switches[20] = 4;
    working.Choices[60] = 5;
    working.Numbers[30] = 6.5;
    working.Operands[0][0] = std::byte{'x'};
    FormulaInputs::defaults().fillRecord(working, "a");
    EXPECT_EQ(working.Tag, 7);
    EXPECT_EQ(working.Switches[0], 3);
    EXPECT_EQ(working.Switches[20], 4);
    EXPECT_EQ(working.Choices[60], 5);
    EXPECT_EQ(working.Numbers[30], 6.5);
    EXPECT_EQ(working.Operands[0][0], std::byte{'x'});
}

TEST(FormulaRecord, ListItems) {
    FormulaRecord r;
    r.setName("短线");
    EXPECT_EQ(formulaListItem(r), "0 -- 短线");
    r.Tag = 17;  // written by another program
    EXPECT_EQ(formulaListItem(r), "17 -- 短线");
    EXPECT_EQ(newFormulaListItem(3, "短线"), "3---短线" + std::string(14, ' '));
    EXPECT_EQ(newFormulaListItem(12, "一二三四五六七八九十一二三四五六七八"), "12---一二三四五六七八九十一二三四五");
}

TEST(FormulaFile, CreatedEmptyAppendedAndOverwritten) {
    test::TempDir dir;
    const auto path = dir / kFormulaFileName;
    auto empty = loadFormulaFile(path);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(empty->records.empty());

    FormulaRecord a, b;
    a.setName("甲");
    b.setName("乙");
    ASSERT_TRUE(writeFormula(path, 1, a).ok());
    ASSERT_TRUE(writeFormula(path, 2, b).ok());
    EXPECT_FALSE(writeFormula(path, 4, b).ok());  // no gaps
    ASSERT_TRUE(writeFormula(path, 1, b).ok());
    auto two = loadFormulaFile(path);
    ASSERT_TRUE(two.ok());
    ASSERT_EQ(two->records.size(), 2u);
    EXPECT_EQ(two->records[0].nameText(), "乙");
    EXPECT_EQ(std::filesystem::file_size(path), 2u * 743);
}

TEST(FormulaFile, DamagedFilesOpenAndSayWhatIsWrong) {
    test::TempDir dir;
    const auto path = dir / kFormulaFileName;
    test::writeBytes(path, std::vector<std::byte>(743 * 2 + 100, std::byte{0}));
    auto tail = loadFormulaFile(path);
    ASSERT_TRUE(tail.ok());
    EXPECT_TRUE(tail->partialTail);
    EXPECT_FALSE(tail->tooMany);
    EXPECT_EQ(tail->records.size(), 2u);

    test::writeBytes(path, std::vector<std::byte>(743 * 256, std::byte{0}));
    auto many = loadFormulaFile(path);
    ASSERT_TRUE(many.ok());
    EXPECT_TRUE(many->tooMany);
    EXPECT_EQ(many->wholeRecords, 256);
    EXPECT_EQ(many->records.size(), 255u);
}

TEST(FormulaFile, A256thFormulaIsRefused) {
    test::TempDir dir;
    const auto path = dir / kFormulaFileName;
    test::writeBytes(path, std::vector<std::byte>(743 * 255, std::byte{0}));
    EXPECT_FALSE(writeFormula(path, 256, FormulaRecord{}).ok());
    EXPECT_EQ(std::filesystem::file_size(path), 743u * 255);
}

TEST(FormulaInputs, RecordRoundTripAndForeignChoices) {
    FormulaInputs in = FormulaInputs::defaults();
    in.checks[5] = true;
    in.numbers[8] = 7;
    in.options[1] = false;
    in.options[0] = true;
    in.operands[16] = "高价3";
    FormulaRecord r;
    in.fillRecord(r, "x");
    const FormulaInputs back = FormulaInputs::fromRecord(r);
    EXPECT_EQ(back.checks, in.checks);
    EXPECT_EQ(back.options, in.options);
    EXPECT_EQ(back.numbers, in.numbers);
    EXPECT_EQ(back.operands[16], "高价3     ");  // as stored, blanks kept

    // A record written elsewhere with both buttons of a pair set: the later one wins;
    // with neither set, neither is selected.
    r.Choices[0] = -1;
    r.Choices[1] = -1;
    r.Choices[2] = 0;
    r.Choices[3] = 0;
    const FormulaInputs foreign = FormulaInputs::fromRecord(r);
    EXPECT_FALSE(foreign.options[0]);
    EXPECT_TRUE(foreign.options[1]);
    EXPECT_FALSE(foreign.options[2]);
    EXPECT_FALSE(foreign.options[3]);
}

}  // namespace
}  // namespace hf
