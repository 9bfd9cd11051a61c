/*
 * Tests for `prepareStore`, `Store` path lookup, `trimmedAppDir` and `WriterLock` against fresh
 * temporary directories. `prepareStore` must create one day directory and one empty name table per
 * market, change nothing on a second run, and reuse existing entries whatever their letter case.
 * Entries that are the wrong kind of filesystem object come back as problems naming their path.
 * `Store` then resolves name tables, day directories and day files from whatever entries exist,
 * and refuses codes that cannot form a file name. `WriterLock` tests check that a second holder
 * gets `Busy` and a missing directory gets `NotFound`, each with a message naming the directory.
 */
#include "store/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "store/startup.h"
#include "store/writer_lock.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

// Names of the directory's direct children, sorted so comparisons do not depend on the order the
// filesystem lists them in.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Startup, EmptyAppDirGetsDirectoriesAndEmptyNameTablesOnce) {
    test::TempDir dir;
    EXPECT_TRUE(prepareStore(dir.path()).empty());
    // Listed in sorted order to match what `entries` returns.
    const std::vector<std::string> skeleton = {"bjdata", "bjname.tbl", "shdata", "shname.tbl", "szdata", "szname.tbl"};
    EXPECT_EQ(entries(dir.path()), skeleton);
    EXPECT_EQ(fs::file_size(dir / "shname.tbl"), 0u);
    EXPECT_EQ(fs::file_size(dir / "bjname.tbl"), 0u);
    // A second run must leave the existing table alone: its modification time stays the same, so
    // `prepareStore` does not rewrite it.
    const auto before = fs::last_write_time(dir / "shname.tbl");
    EXPECT_TRUE(prepareStore(dir.path()).empty());
    EXPECT_EQ(entries(dir.path()), skeleton);
    EXPECT_EQ(fs::last_write_time(dir / "shname.tbl"), before);
}

TEST(Startup, ExistingNamesInAnyLetterCaseAreUsedNotDuplicated) {
    test::TempDir dir;
    fs::create_directory(dir / "SHDATA");
    fs::create_directory(dir / "SzData");
    test::writeBytes(dir / "SHNAME.TBL", std::vector<std::byte>(16, std::byte{'1'}));
    EXPECT_TRUE(prepareStore(dir.path()).empty());
    // Byte-order sorting puts upper-case names first; the existing entries keep their case and
    // only the missing Beijing entries and the Shenzhen table are added.
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"SHDATA", "SHNAME.TBL", "SzData", "bjdata", "bjname.tbl", "szname.tbl"}));
    // The existing 16-byte table is not truncated to empty.
    EXPECT_EQ(fs::file_size(dir / "SHNAME.TBL"), 16u);

    test::writeBytes(dir / "SHDATA" / "600000.DAY", {});
    const Store store(dir.path());
    EXPECT_EQ(store.nameTablePath(Market::Shanghai), dir / "SHNAME.TBL");
    EXPECT_EQ(store.dayDirPath(Market::Shenzhen), dir / "SzData");
    EXPECT_EQ(store.nameTablePath(Market::Beijing), dir / "bjname.tbl");
    // With no file present, the day file gets a lower-case ".day" name inside the market's
    // directory, as the Beijing case shows.
    EXPECT_EQ(*store.dayFilePath(Market::Beijing, "430047"), dir / "bjdata" / "430047.day");
    // An existing file is matched regardless of case and returned under its real name.
    EXPECT_EQ(*store.dayFilePath(Market::Shanghai, "600000"), dir / "SHDATA" / "600000.DAY");
    // The code is trimmed of surrounding spaces, and since no such file exists the name is
    // lower-case.
    EXPECT_EQ(*store.dayFilePath(Market::Shanghai, " 600001 "), dir / "SHDATA" / "600001.day");
}

TEST(Startup, PlainFileInTheWayIsReportedByPath) {
    test::TempDir dir;
    test::writeBytes(dir / "shdata", {});
    fs::create_directory(dir / "szname.tbl");
    const auto problems = prepareStore(dir.path());
    // Both problems come back in this order, shdata before szname.tbl, each message containing the
    // offending path.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].message().find((dir / "shdata").string()), std::string::npos);
    EXPECT_NE(problems[1].message().find((dir / "szname.tbl").string()), std::string::npos);
}

TEST(Store, CodesThatCannotNameAFileHaveNoDayFile) {
    test::TempDir dir;
    const Store store(dir.path());
    // Empty or blank codes, path separators, an inner space and a control byte all yield no path.
    for (const char* code : {"", "   ", "../x", "a/b", "\\", "60 00", "\x01"})
        EXPECT_FALSE(store.dayFilePath(Market::Shanghai, code).has_value()) << code;
    // A valid code gets a path even though this directory was never prepared and szdata does not
    // exist.
    EXPECT_TRUE(store.dayFilePath(Market::Shenzhen, "000001").has_value());
}

TEST(Store, AppDirIsTrimmed) { EXPECT_EQ(trimmedAppDir("  /tmp/x  "), fs::path("/tmp/x")); }

TEST(WriterLock, SecondWriterIsRefusedWithAClearMessage) {
    test::TempDir dir;
    {
        const auto first = WriterLock::acquire(dir.path());
        ASSERT_TRUE(first.ok());
        // flock conflicts between two opens of the directory, in this process as between two programs.
        const auto second = WriterLock::acquire(dir.path());
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().kind, Error::Kind::Busy);
        EXPECT_EQ(second.error().message(), "另一个禾丰程序正在使用数据目录 " + dir.path().string() + "，请先关闭它");
    }
    // Once the first writer has gone, the next one gets the lock.
    EXPECT_TRUE(WriterLock::acquire(dir.path()).ok());
}

TEST(WriterLock, AMissingAppDirIsNamedInTheMessage) {
    test::TempDir dir;
    const auto lock = WriterLock::acquire(dir / "missing");
    ASSERT_FALSE(lock.ok());
    EXPECT_EQ(lock.error().kind, Error::Kind::NotFound);
    EXPECT_EQ(lock.error().message(), "无法打开数据目录 " + (dir / "missing").string() + "：文件或目录不存在");
}

}  // namespace
}  // namespace hf
