/*
 * Pins the on-disk layouts. The field tables for the day record, name record, result record, mark
 * index and window summary are compared with offsets and widths written out by hand. The mark
 * index and window summary encoders are then checked byte for byte against a one-entry file. Their
 * decoders get those bytes back, plus truncated copies and, for the summary, single-bit damage,
 * which must all decode to an empty result. Every table is reduced to Pinned entries, so one
 * comparison serves all of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/result_list.h"
#include "store/day_record.h"
#include "store/mark_index.h"
#include "store/name_record.h"
#include "store/window_summary.h"

namespace hf {
namespace {

// A common shape for any table's entries. Names may repeat, as the two Reserved bytes of the name
// record do.
struct Pinned {
    std::string name;
    std::size_t offset;
    std::size_t width;
};

// Accepts any iterable table whose elements expose name, offset and width, and keeps the table's
// order.
template <typename Table>
std::vector<Pinned> pinnedOf(const Table& table) {
    std::vector<Pinned> out;
    for (const auto& f : table) out.push_back({f.name, f.offset, f.width});
    return out;
}

// Sizes are asserted first, so a missing or extra field stops the test before the loop indexes
// past the end. Each offset or width failure is labelled with the expected name.
void expectTable(const std::vector<Pinned>& actual, const std::vector<Pinned>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].offset, expected[i].offset) << expected[i].name;
        EXPECT_EQ(actual[i].width, expected[i].width) << expected[i].name;
    }
}

// The stored layouts, written out by hand: a change to a field table that would move a byte
// of a user's file fails here.
TEST(FieldTables, DayRecord) {
    std::vector<Pinned> actual;
    // Day fields carry a long flag instead of a width, so long fields become width 4 and
    // single-precision fields width 0, matching the expected list built below.
    for (const auto& f : dayFields()) actual.push_back({f.name, f.offset, f.isLong ? 4u : 0u});
    const char* longs[] = {"Date", "Open", "High", "Low", "Close", "Amount", "Volume"};
    const char* singles[] = {"RefPrice",   "ChangeRate",  "VolumeRatio",  "Extra1",     "Extra2",      "Extra3",
                             "Extra4",     "HighPrice3",  "FocusPrice3",  "LowPrice3",  "HighPrice6",  "FocusPrice6",
                             "LowPrice6",  "HighPrice10", "FocusPrice10", "LowPrice10", "HighPrice20", "FocusPrice20",
                             "LowPrice20", "HighPrice30", "FocusPrice30", "LowPrice30", "Ed3",         "Ed6",
                             "Ed10",       "Ed20",        "Ed30",         "SignalCode", "SignalFlag",  "ReversalCount",
                             "Extra5",     "Extra6",      "Extra7",       "Extra8",     "Extra9",      "MarkCode"};
    std::vector<Pinned> expected;
    std::size_t at = 0;
    // Seven longs of 4 bytes end at 28. The 36 singles then run from 28 to 172, each also 4 bytes.
    for (const char* n : longs) expected.push_back({n, at, 4}), at += 4;
    EXPECT_EQ(at, 28u);
    for (const char* n : singles) expected.push_back({n, at, 0}), at += 4;
    EXPECT_EQ(at, 172u);
    // ScreenMark sits at 176. That leaves bytes 172 to 175 and 180 to 191 of the 192-byte record
    // outside every field.
    expected.push_back({"ScreenMark", 176, 0});
    expectTable(actual, expected);
    EXPECT_EQ(StockDayRecord::kSize, 192u);
    // Close is the fifth long, so its offset is 4 × 4 = 16.
    EXPECT_EQ(dayFieldOffset("Close"), 16u);
    EXPECT_EQ(dayFieldOffset("ScreenMark"), 176u);
}

TEST(FieldTables, NameRecordAndResultRecord) {
    expectTable(pinnedOf(NameRecord::kFields),
                {{"Reserved", 0, 1}, {"Code", 1, 6}, {"Name", 7, 8}, {"Reserved", 15, 1}});
    EXPECT_EQ(NameRecord::kSize, 16u);
    expectTable(pinnedOf(ResultRecord::kFields),
                {{"Market", 0, 1}, {"Code", 1, 6}, {"Name", 7, 8}, {"SortKey", 15, 8}});
    EXPECT_EQ(ResultRecord::kSize, 23u);
}

TEST(FieldTables, MarkIndex) {
    expectTable(pinnedOf(kMarkIndexHeaderFields), {{"Magic", 0, 8}, {"EntryCount", 8, 4}});
    expectTable(
        pinnedOf(kMarkIndexEntryFields),
        {{"Dev", 0, 8}, {"Ino", 8, 8}, {"Size", 16, 8}, {"MtimeNs", 24, 8}, {"CtimeNs", 32, 8}, {"MarkCount", 40, 4}});
    // One entry, byte for byte.
    MarkIndexEntry e;
    // The stamp values are dev, ino, size, mtime and ctime, in that order. Dev 0x0102 appears in
    // the bytes as 2, 1, and size 192 × 3 = 576 = 0x240 appears as 0x40, 2. Together they show
    // 8-byte little-endian fields.
    e.stamp = {0x0102, 0x0304, 192 * 3, 7, 9};
    e.marks = {2, 3};
    // The index maps a file name to its entry. The name is preceded by a 4-byte length (5 for
    // "a.day"), and each mark follows MarkCount as 4 bytes.
    const auto raw = encodeMarkIndex({{"a.day", e}});
    std::vector<int> expected = {'H',  'F', 'X', 'G', 'B', 'J', '0', '1', 1,   0, 0, 0,              // header
                                 5,    0,   0,   0,   'a', '.', 'd', 'a', 'y',                       // name
                                 2,    1,   0,   0,   0,   0,   0,   0,   4,   3, 0, 0, 0, 0, 0, 0,  // dev, ino
                                 0x40, 2,   0,   0,   0,   0,   0,   0,   7,   0, 0, 0, 0, 0, 0, 0,  // size, mtime
                                 9,    0,   0,   0,   0,   0,   0,   0,   2,   0, 0, 0,              // ctime, count
                                 2,    0,   0,   0,   3,   0,   0,   0};                             // marks
    ASSERT_EQ(raw.size(), expected.size());
    for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(static_cast<int>(raw[i]), expected[i]) << i;
    // Decoding the exact bytes must return one entry, under the same name, with the same stamp and
    // marks.
    const auto back = decodeMarkIndex(raw);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at("a.day").stamp, e.stamp);
    EXPECT_EQ(back.at("a.day").marks, e.marks);
    // A damaged index is no index.
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, raw.size() - 1})
        EXPECT_TRUE(decodeMarkIndex(std::span(raw).first(cut)).empty()) << cut;
}

TEST(FieldTables, WindowSummary) {
    expectTable(pinnedOf(kWindowSummaryHeaderFields), {{"Magic", 0, 8}, {"EntryCount", 8, 4}, {"Checksum", 12, 8}});
    expectTable(pinnedOf(kWindowSummaryEntryFields), {{"Dev", 0, 8},
                                                      {"Ino", 8, 8},
                                                      {"Size", 16, 8},
                                                      {"MtimeNs", 24, 8},
                                                      {"CtimeNs", 32, 8},
                                                      {"RecordCount", 40, 4}});
    // One entry holding one record, byte for byte.
    std::vector<std::byte> record(192);
    // Values 0 to 250 repeat, so each position of the record can be told apart in the encoded
    // output.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::byte>(i % 251);
    const FileStamp stamp{0x0102, 0x0304, 192 * 3, 7, 9};
    // The builder collects entries. bytes() yields the header with its checksum, then each entry
    // followed by its raw 192-byte record, with RecordCount 1.
    WindowSummaryBuilder builder;
    builder.add("a.day", stamp, record);
    const auto raw = builder.bytes();
    std::vector<int> body = {5,    0, 0, 0, 'a', '.', 'd', 'a', 'y',                       // name
                             2,    1, 0, 0, 0,   0,   0,   0,   4,   3, 0, 0, 0, 0, 0, 0,  // dev, ino
                             0x40, 2, 0, 0, 0,   0,   0,   0,   7,   0, 0, 0, 0, 0, 0, 0,  // size, mtime
                             9,    0, 0, 0, 0,   0,   0,   0,   1,   0, 0, 0};             // ctime, count
    for (std::byte b : record) body.push_back(static_cast<int>(b));
    // The checksum over this body, worked out once and pinned: eight bytes, little-endian.
    std::vector<int> expected = {'H', 'F', 'X',  'G',  'Z',  'Y',  '0',  '1',  1,    0,
                                 0,   0,   0x89, 0x3A, 0xD8, 0x58, 0x49, 0x50, 0x40, 0x1D};
    expected.insert(expected.end(), body.begin(), body.end());
    ASSERT_EQ(raw.size(), expected.size());
    for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(static_cast<int>(raw[i]), expected[i]) << i;

    // Read back: the records stand for the file while its stamp is unchanged and older than the summary.
    const auto back = WindowSummary::decode(raw, 10);
    ASSERT_EQ(back.size(), 1u);
    // held returns the stored records only for a known name whose stamp equals the one given.
    // Moving ctime from 9 to 11 is enough to miss.
    const auto held = back.held("a.day", stamp);
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(std::ranges::equal(*held, record));
    FileStamp touched = stamp;
    touched.ctimeNs = 11;
    EXPECT_FALSE(back.held("a.day", touched).has_value());
    EXPECT_FALSE(WindowSummary::decode(raw, 9).held("a.day", stamp).has_value());  // not younger than the file
    EXPECT_FALSE(back.held("b.day", stamp).has_value());
    // A damaged summary is no summary: cut anywhere, or one byte changed anywhere.
    for (std::size_t cut : {std::size_t{0}, std::size_t{19}, raw.size() - 1})
        EXPECT_EQ(WindowSummary::decode({raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(cut)}, 10).size(), 0u)
            << cut;
    // Flipping bit 0x10 must make decode reject the whole summary at each place tried: in the
    // entry count, in the checksum, in an entry field, and in the last record byte.
    for (std::size_t at : {std::size_t{9}, std::size_t{13}, std::size_t{40}, raw.size() - 1}) {
        auto bad = raw;
        bad[at] ^= std::byte{0x10};
        EXPECT_EQ(WindowSummary::decode(bad, 10).size(), 0u) << at;
    }
}

}  // namespace
}  // namespace hf
