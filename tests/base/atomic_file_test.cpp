#include <gtest/gtest.h>

#include <filesystem>

#include "base/atomic_file.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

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
    EXPECT_NE(s.error().message.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace hf
