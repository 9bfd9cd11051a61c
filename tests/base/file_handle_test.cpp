#include "base/file_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// Scratch files: new each time, beside the target, readable by their owner only; a folder that
// is not there is told in the sentence of a scratch file.
TEST(FileHandle, CreateUniqueMakesNewPrivateFiles) {
    test::TempDir dir;
    std::set<fs::path> made;
    for (int i = 0; i < 5; ++i) {
        auto file = FileHandle::createUnique(dir.path(), ".backup.zip.tmp");
        ASSERT_TRUE(file.ok()) << file.error().message();
        EXPECT_EQ(file->path().parent_path(), dir.path());
        EXPECT_TRUE(file->path().filename().string().starts_with(".backup.zip.tmp"));
        const auto st = file->status();
        ASSERT_TRUE(st.ok());
        EXPECT_TRUE(S_ISREG(st->st_mode));
        EXPECT_EQ(st->st_mode & 0777, 0600u);
        EXPECT_EQ(st->st_size, 0);
        made.insert(file->path());
    }
    EXPECT_EQ(made.size(), 5u);

    auto missing = FileHandle::createUnique(dir / "none", "x");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "无法建立临时文件于 " + (dir / "none").string() + "：文件或目录不存在");
}

// Written bytes read back after the flush and the close; a second close is no failure.
TEST(FileHandle, WriteSyncAndCloseKeepTheBytes) {
    test::TempDir dir;
    auto file = FileHandle::open(dir / "a.bin", FileHandle::Mode::CreateNew);
    ASSERT_TRUE(file.ok());
    const auto bytes = test::bytesOf({1, 2, 3, 4, 5});
    ASSERT_TRUE(file->writeAt(0, bytes).ok());
    ASSERT_TRUE(file->writeAt(5, bytes).ok());
    EXPECT_TRUE(file->sync().ok());
    EXPECT_TRUE(file->syncData().ok());
    EXPECT_TRUE(file->close().ok());
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(fs::file_size(dir / "a.bin"), 10u);
    auto again = FileHandle::open(dir / "a.bin", FileHandle::Mode::Read);
    ASSERT_TRUE(again.ok());
    std::vector<std::byte> back(10);
    ASSERT_TRUE(again->readAt(0, back).ok());
    EXPECT_EQ(std::vector<std::byte>(back.begin() + 5, back.end()), bytes);
}

}  // namespace
}  // namespace hf
