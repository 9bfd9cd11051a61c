#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace hf::test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::vector<std::byte> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
std::vector<std::byte> bytesOf(std::initializer_list<int> values);
// The test data directory (tests/data: tdx-sample, real daily bars of 40 stocks).
std::filesystem::path sharedDataDir();

// The source tree the checks over the sources read: HEFENG_SOURCE_DIR from the environment when
// set, else the tree these tests were built from; nullptr when that tree has no src/ (the tests
// then skip).
const char* sourceTreeRoot();

}  // namespace hf::test
