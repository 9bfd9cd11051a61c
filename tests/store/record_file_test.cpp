/*
 * Exercises DayFile and NameTable on real files. The record count is the number of whole records
 * in the file. Writes are 1-based and may only overwrite an existing record or append at count
 * plus one. readRange returns a run of records in file order. A trailing fragment shorter than a
 * record is not counted and is overwritten by the next append.
 */
#include "store/record_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace hf {
namespace {

// Builds a record with only Date and Close set. Close is the date's last three digits, so 20240102
// gives 102.
StockDayRecord day(int date) {
    StockDayRecord r;
    r.Date = date;
    r.Close = date % 1000;
    return r;
}

TEST(DayFile, ZeroLengthFileHasNoRecordsAndNoLatestDay) {
    test::TempDir dir;
    test::writeBytes(dir / "600000.day", {});
    auto f = DayFile::open(dir / "600000.day", RecordFile::Access::ReadOnly);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->count(), 0);
    auto latest = f->latest();
    ASSERT_TRUE(latest.ok());
    EXPECT_FALSE(latest->has_value());
    // readRange(1, 0) on an empty file still succeeds, with no records.
    EXPECT_TRUE(f->readRange(1, f->count())->empty());
}

TEST(DayFile, OneRecordIsBothFirstAndLatest) {
    test::TempDir dir;
    auto f = DayFile::open(dir / "a.day", RecordFile::Access::CreateReadWrite);
    ASSERT_TRUE(f->write(1, day(20240102)).ok());
    EXPECT_EQ(f->count(), 1);
    EXPECT_EQ((*f->latest())->Date, 20240102);
    EXPECT_EQ(f->read(1)->Date, 20240102);
    EXPECT_EQ(f->readRange(1, f->count())->size(), 1u);
}

TEST(DayFile, WritesAppendAtCountPlusOneOnlyAndWindowsAreInOrder) {
    test::TempDir dir;
    auto f = DayFile::open(dir / "a.day", RecordFile::Access::CreateReadWrite);
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(f->write(i, day(20240100 + i)).ok());
    // Index 7 with a count of 5 would leave a gap, so the write is refused.
    EXPECT_FALSE(f->write(7, day(1)).ok());
    // count() - 2 = 3, so this reads records 3 to 5, dated 20240103 to 20240105.
    const auto last = *f->readRange(f->count() - 2, 3);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].Date, 20240103);
    EXPECT_EQ(last[2].Date, 20240105);
    ASSERT_TRUE(f->write(2, day(20240199)).ok());
    EXPECT_EQ(f->read(2)->Date, 20240199);
    EXPECT_EQ(f->count(), 5);
}

TEST(DayFile, PartialTailIsNotCountedAndIsOverwrittenByTheNextAppend) {
    test::TempDir dir;
    const auto path = dir / "a.day";
    {
        auto f = DayFile::open(path, RecordFile::Access::CreateReadWrite);
        ASSERT_TRUE(f->write(1, day(20240101)).ok());
    }
    auto bytes = test::readBytes(path);
    // Adds 100 filler bytes after one 192-byte record. Since 100 < 192, the count stays 1.
    bytes.resize(bytes.size() + 100, std::byte{0x5A});
    test::writeBytes(path, bytes);
    auto f = DayFile::open(path, RecordFile::Access::ReadWrite);
    EXPECT_EQ(f->count(), 1);
    ASSERT_TRUE(f->write(2, day(20240102)).ok());
    // The append lands at offset 192 and replaces the fragment, leaving exactly two records with
    // nothing after them.
    EXPECT_EQ(std::filesystem::file_size(path), 2 * StockDayRecord::kSize);
    EXPECT_EQ(f->read(2)->Date, 20240102);
}

TEST(NameTable, ReadAllAndRewriteInPlace) {
    test::TempDir dir;
    auto t = NameTable::open(dir / "shname.tbl", RecordFile::Access::CreateReadWrite);
    NameRecord a;
    a.setCode("600000");
    a.setName("浦发银行");
    NameRecord b;
    b.setCode("600036");
    b.setName("招商银行");
    ASSERT_TRUE(t->write(1, a).ok());
    ASSERT_TRUE(t->write(2, b).ok());
    const auto all = *readNameTable(dir / "shname.tbl");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].code(), "600036");
    EXPECT_EQ(all[1].name(), "招商银行");
    // Two 16-byte name records and nothing more make 32 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "shname.tbl"), 32u);
}

}  // namespace
}  // namespace hf
