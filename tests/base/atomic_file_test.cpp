#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// File errors reach the user's message boxes as they stand: in Chinese, with the path.
TEST(AtomicFile, FileErrorsReadInChinese) {
    const struct {
        int error;
        const char* what;
        const char* text;
    } cases[] = {
        {ENOSPC, "无法写入", "无法写入 /d/a.tbl：磁盘空间不足"},
        {EACCES, "无法建立", "无法建立 /d/a.tbl：没有权限"},
        {ENOENT, "无法打开", "无法打开 /d/a.tbl：文件或目录不存在"},
        {EROFS, "无法替换", "无法替换 /d/a.tbl：磁盘只读"},
        {EIO, "无法读取", "无法读取 /d/a.tbl：磁盘读写出错"},
        {EFBIG, "无法写盘", "无法写盘 /d/a.tbl：文件过大"},
    };
    for (const auto& c : cases) {
        errno = c.error;
        EXPECT_EQ(ioError("/d/a.tbl", c.what).message(), c.text);
    }
    test::TempDir dir;
    const auto st = writeFileAtomically(dir / "none" / "a.tbl", test::bytesOf({1}));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message().rfind("无法建立 ", 0), 0u) << st.error().message();
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporary) {
    test::TempDir dir;
    const auto file = dir / "a.tbl";
    test::writeBytes(file, test::bytesOf({1, 2, 3}));
    ASSERT_TRUE(writeFileAtomically(file, test::bytesOf({9, 8})).ok());
    EXPECT_EQ(test::readBytes(file), test::bytesOf({9, 8}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, UncommittedWriterKeepsTheOldContent) {
    test::TempDir dir;
    const auto file = dir / "a.tbl";
    test::writeBytes(file, test::bytesOf({1, 2, 3}));
    {
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.open().ok());
        ASSERT_TRUE(writer.write(test::bytesOf({7})).ok());
    }
    EXPECT_EQ(test::readBytes(file), test::bytesOf({1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, FailureNamesThePath) {
    test::TempDir dir;
    const auto file = dir / "missing" / "a.tbl";
    const Status s = writeFileAtomically(file, test::bytesOf({1}));
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message().find("missing"), std::string::npos);
}

// A process stopped between writing its temporary and renaming it leaves the temporary behind;
// a forked process draws the same temporary names as its parent. The next save must neither
// fail on that name nor write into the file left there.
TEST(AtomicFile, ALeftTemporaryOfTheSameNameIsNeitherReusedNorAnObstacle) {
    test::TempDir dir;
    const auto file = dir / "a.tbl";
    ASSERT_TRUE(writeFileAtomically(file, test::bytesOf({1})).ok());
    const int status = test::waitStatusOfChild([&] {
        AtomicFileWriter writer(file);
        if (!writer.open().ok() || !writer.write(test::bytesOf({9, 9, 9})).ok()) return 1;
        _exit(0);  // stopped before the commit: the temporary stays
    });
    ASSERT_EQ(status, 0);
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path() != file) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);

    ASSERT_TRUE(writeFileAtomically(file, test::bytesOf({2, 3})).ok());
    EXPECT_EQ(test::readBytes(file), test::bytesOf({2, 3}));
    EXPECT_EQ(test::readBytes(left[0]), test::bytesOf({9, 9, 9}));
}

}  // namespace
}  // namespace hf
