#include "query/formula_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

#include "base/gbk.h"
#include "base/le.h"
#include "query/formula_codec.h"
#include "query/formula_controls.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

std::vector<std::byte> encoded(const FormulaRecord& r) {
    std::vector<std::byte> raw(FormulaRecord::kSize);
    r.encode(std::span<std::byte, FormulaRecord::kSize>(raw.data(), FormulaRecord::kSize));
    return raw;
}

using C = ConditionId;
using G = GroupId;

TEST(FormulaRecord, EveryElementAtItsOffset) {
    Formula f = Formula::defaults();
    f[C::Reversal].on = true;      // check box 1
    f[C::Ed4].on = true;           // check box 14
    f[C::Reversal].number = 5;     // number box 0
    f[C::EdValue2].number = -2.5;  // number box 11
    f[C::Focus1].left = "焦点3";   // operand box 1
    f[C::Ed4].right = "ED30";      // operand box 23
    FormulaRecord r;
    fillRecord(r, f, "  一二三四五六七八九十  ");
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
    put16(1 + 2 * 15, 1);  // the search window, 1 day
    for (int i : {1, 2, 4, 6, 9, 10, 12, 14, 16, 18, 21, 23, 25, 26, 30, 32, 34, 36, 39, 41}) put16(43 + 2 * i, -1);
    auto putDouble = [&](std::size_t at, const unsigned char(&bytes)[8]) {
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
    fillRecord(working, Formula::defaults(), "a");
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
    EXPECT_EQ(formulaListItem(1, r), "1 -- 短线");
    r.Tag = 17;  // written by another program: the number is the record's, as on the command line
    EXPECT_EQ(formulaListItem(12, r), "12 -- 短线");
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

TEST(FormulaFile, DeleteMovesTheLaterRecordsUpAndKeepsEveryOtherByte) {
    test::TempDir dir;
    const auto path = dir / kFormulaFileName;
    std::vector<std::byte> bytes(743 * 3 + 11);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i * 7 % 251);
    test::writeBytes(path, bytes);
    ASSERT_TRUE(removeFormula(path, 2).ok());
    std::vector<std::byte> want(bytes.begin(), bytes.begin() + 743);
    want.insert(want.end(), bytes.begin() + 2 * 743, bytes.end());  // the partial record too
    EXPECT_EQ(test::readBytes(path), want);
    EXPECT_FALSE(removeFormula(path, 3).ok());
    EXPECT_FALSE(removeFormula(path, 0).ok());
    EXPECT_EQ(test::readBytes(path), want);
}

// A delete whose new file cannot be written whole (here a file size limit, as a full disk)
// fails and leaves the old file as it was, with no temporary file beside it.
TEST(FormulaFile, ADeleteThatCannotBeWrittenKeepsTheOldFile) {
    test::TempDir dir;
    const auto path = dir / kFormulaFileName;
    std::vector<std::byte> bytes(743 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i % 253);
    test::writeBytes(path, bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};  // the new file needs 1486 bytes
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(removeFormula(path, 1).ok() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(test::readBytes(path), bytes);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) EXPECT_EQ(e.path(), path);
}

TEST(FormulaCodec, RecordRoundTripAndForeignChoices) {
    Formula f = Formula::defaults();
    f[C::EdValue1].on = true;
    f[G::PriceRatio1].dayCount = 7;
    f[C::Reversal].compare = Compare::Greater;
    f[C::PriceRatio1].left = "高价3";
    FormulaRecord r;
    fillRecord(r, f, "x");
    const Formula back = formulaFromRecord(r);
    EXPECT_TRUE(back[C::EdValue1].on);
    EXPECT_EQ(back[G::PriceRatio1].dayCount, 7);
    EXPECT_EQ(back[C::Reversal].compare, Compare::Greater);
    EXPECT_EQ(back[C::PriceRatio1].left, "高价3     ");  // as stored, blanks kept
    EXPECT_EQ(back.searchWindow, 1);                     // the window kept with it, not recomputed (see below)

    // A record written elsewhere with both buttons of a pair set: the later one wins;
    // with neither set, neither is selected.
    r.Choices[0] = -1;
    r.Choices[1] = -1;
    r.Choices[2] = 0;
    r.Choices[3] = 0;
    const Formula foreign = formulaFromRecord(r);
    EXPECT_EQ(foreign[C::Reversal].compare, Compare::Less);
    EXPECT_EQ(foreign[G::Reversal].mode, CountMode::None);
}

// The search window is kept in whole days; a record that keeps none (0 or less there) gets the
// window from its day counts, as before the window was kept.
TEST(FormulaCodec, TheSearchWindowComesBackFromTheRecord) {
    struct Row {
        double window;      // as typed in 在最近 … 天
        std::int16_t kept;  // element 15 of Switches afterwards
        double loaded;      // the window shown after loading
    };
    const Row rows[] = {
        {5, 5, 5},  {1, 1, 1}, {7.9, 7, 7}, {255, 255, 255}, {40000, 32767, 32767},
        {0, 0, 4},  // below one day: not kept, recomputed (largest day count 4)
        {-3, 0, 4},
    };
    for (const Row& row : rows) {
        Formula f = Formula::defaults();
        f[G::Ed].dayCount = 4;
        f.searchWindow = row.window;
        FormulaRecord r;
        fillRecord(r, f, "窗口");
        std::array<std::byte, FormulaRecord::kSize> raw;
        r.encode(raw);
        EXPECT_EQ(le::getI16(raw.data() + FormulaRecord::kSwitchesOffset + 2 * kWindowSwitch), row.kept) << row.window;
        EXPECT_EQ(formulaFromRecord(FormulaRecord::decode(raw)).searchWindow, row.loaded) << row.window;
    }
    // A record from elsewhere with a negative number there: recomputed as well.
    FormulaRecord foreign;
    Formula f = Formula::defaults();
    f[G::Focus].dayCount = 9;
    fillRecord(foreign, f, "外来");
    foreign.Switches[kWindowSwitch] = -1;
    EXPECT_EQ(formulaFromRecord(foreign).searchWindow, 9);
}

// The control table claims every element of the record the editor uses exactly once: each
// check box, option button, number box and operand box belongs to one condition, one group,
// the spare pair or the formula list.
TEST(FormulaControls, TheTableClaimsEveryElementOnce) {
    std::map<std::string, int> claims;
    auto claim = [&](const char* array, int element) {
        if (element != kNoControl) ++claims[std::string(array) + std::to_string(element)];
    };
    for (const ConditionControls& c : conditionTable()) {
        claim("Switches", c.check);
        claim("Choices", c.greater);
        claim("Choices", c.less);
        claim("Operands", c.leftCombo);
        claim("Operands", c.rightCombo);
        claim("Numbers", c.numberBox);
        EXPECT_EQ(c.group.has_value(), c.kind != ConditionKind::EdValue) << c.name;
        EXPECT_EQ(c.leftCombo != kNoControl, !c.operands.empty()) << c.name;
        EXPECT_LT(c.frame, static_cast<int>(formulaFrames().size())) << c.name;
    }
    for (const GroupControls& g : groupTable()) {
        claim("Numbers", g.dayCountBox);
        claim("Choices", g.total);
        claim("Choices", g.consecutive);
    }
    for (int spare : kSpareOptions) claim("Choices", spare);
    claim("Operands", kFormulaListCombo);
    claim("Switches", kWindowSwitch);
    std::map<std::string, int> want;
    for (int k = 1; k <= kSwitchesUsed; ++k) want["Switches" + std::to_string(k)] = 1;
    want["Switches15"] = 1;
    for (int i = 0; i < kChoicesUsed; ++i) want["Choices" + std::to_string(i)] = 1;
    for (int i = 0; i < kNumbersUsed; ++i) want["Numbers" + std::to_string(i)] = 1;
    for (int k = 1; k <= kOperandsUsed; ++k) want["Operands" + std::to_string(k)] = 1;
    EXPECT_EQ(claims, want);
    // Every pair of option buttons is one container: its two buttons are neighbours 2j, 2j + 1.
    for (const ConditionControls& c : conditionTable()) EXPECT_EQ(c.greater ^ 1, c.less) << c.name;
    for (const GroupControls& g : groupTable()) EXPECT_EQ(g.total ^ 1, g.consecutive) << g.caption;
}

// A record as the editor can leave it: each element the editor uses holds a value a control can
// show (-1 or 0, one button of a pair at most, operand texts of the lists), every other byte at
// random.
FormulaRecord randomRecord(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255), die(0, 5);
    std::array<std::byte, FormulaRecord::kSize> raw;
    for (auto& b : raw) b = static_cast<std::byte>(byte(rng));
    FormulaRecord r = FormulaRecord::decode(raw);
    for (int k = 1; k <= kSwitchesUsed; ++k) r.Switches[static_cast<std::size_t>(k)] = die(rng) < 2 ? -1 : 0;
    r.Switches[kWindowSwitch] = static_cast<std::int16_t>(1 + byte(rng));
    for (int i = 0; i < kChoicesUsed; i += 2) {
        const int pick = die(rng) % 3;  // neither, the first, the second
        r.Choices[static_cast<std::size_t>(i)] = pick == 1 ? -1 : 0;
        r.Choices[static_cast<std::size_t>(i + 1)] = pick == 2 ? -1 : 0;
    }
    const double numbers[] = {0, 1, 2.5, -3, 255, 1e-9, 12345.678};
    for (int i = 0; i < kNumbersUsed; ++i) r.Numbers[static_cast<std::size_t>(i)] = numbers[byte(rng) % 7];
    for (const ConditionControls& c : conditionTable())
        for (int combo : {c.leftCombo, c.rightCombo})
            if (combo != kNoControl)
                r.setOperand(static_cast<std::size_t>(combo),
                             die(rng) == 0 ? "" : c.operands[static_cast<std::size_t>(byte(rng)) % c.operands.size()]);
    r.setOperand(kFormulaListCombo, die(rng) == 0 ? "" : "0 -- 短线");
    r.setName(die(rng) == 0 ? "" : "一二三四五六七八九十");
    return r;
}

TEST(FormulaCodec, RandomRecordsComeBackByteForByte) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 500; ++round) {
        const FormulaRecord original = randomRecord(rng);
        const Formula f = formulaFromRecord(original);
        FormulaRecord working = original;  // the reserved elements stand in the working record
        fillRecord(working, f, original.nameStored(), original.operandStored(kFormulaListCombo));
        ASSERT_EQ(encoded(working), encoded(original)) << "round " << round;
        // And the formula read back from what was written is the same formula.
        EXPECT_EQ(formulaFromRecord(working), f) << "round " << round;
    }
}

// The byte range of element e of an array at offset with elements of width bytes.
bool inElement(std::size_t byte, std::size_t offset, std::size_t width, int e) {
    return e != kNoControl && byte >= offset + width * static_cast<std::size_t>(e) &&
           byte < offset + width * (static_cast<std::size_t>(e) + 1);
}

TEST(FormulaCodec, EachConditionLandsInItsOwnElements) {
    // One condition at a time set away from its defaults changes its check box element and no
    // byte outside its own elements.
    FormulaRecord plain;
    fillRecord(plain, Formula::defaults(), "n");
    const auto base = encoded(plain);
    for (const ConditionControls& c : conditionTable()) {
        Formula f = Formula::defaults();
        f[c.id] = {.on = true,
                   .compare = c.defaultCompare == Compare::Less ? Compare::Greater : Compare::Less,
                   .left = c.leftCombo != kNoControl ? "ED3" : "",
                   .right = c.rightCombo != kNoControl ? "ED6" : "",
                   .number = c.numberBox != kNoControl ? 9.0 : 0.0};
        FormulaRecord r;
        fillRecord(r, f, "n");
        const auto raw = encoded(r);
        EXPECT_NE(raw[FormulaRecord::kSwitchesOffset + 2 * static_cast<std::size_t>(c.check)],
                  base[FormulaRecord::kSwitchesOffset + 2 * static_cast<std::size_t>(c.check)])
            << c.name;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == base[i]) continue;
            const bool own = inElement(i, FormulaRecord::kSwitchesOffset, 2, c.check) ||
                             inElement(i, FormulaRecord::kChoicesOffset, 2, c.greater) ||
                             inElement(i, FormulaRecord::kChoicesOffset, 2, c.less) ||
                             inElement(i, FormulaRecord::kNumbersOffset, 8, c.numberBox) ||
                             inElement(i, FormulaRecord::kOperandsOffset, 10, c.leftCombo) ||
                             inElement(i, FormulaRecord::kOperandsOffset, 10, c.rightCombo);
            EXPECT_TRUE(own) << c.name << " changed byte " << i;
        }
    }
}

}  // namespace
}  // namespace hf
