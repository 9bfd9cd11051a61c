/*
 * Test file helpers: a uniquely named temporary directory removed with its contents on
 * destruction, whole-file byte reads and writes, a byte-vector literal helper, and lookups for the
 * test data directory and source tree with environment overrides.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace hf::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // Two `random_device` draws form the name; `create_directories` throws if the directory cannot
    // be made.
    m_path = fs::temp_directory_path() / ("hefeng-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The `error_code` overload keeps the destructor from throwing when removal fails.
    fs::remove_all(m_path, ec);
}

std::vector<std::byte> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // `istreambuf_iterator` reads raw bytes, whitespace included; a missing file gives an empty
    // vector.
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

void writeBytes(const fs::path& path, const std::vector<std::byte>& bytes) {
    // An existing file is replaced; an empty vector still creates an empty file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

fs::path sharedDataDir() {
    // `HEFENG_TEST_DATA` in the environment overrides the built-in location.
    if (const char* d = std::getenv("HEFENG_TEST_DATA")) return d;
    return fs::path(HEFENG_SOURCE_DIR) / "tests" / "data";
}

const char* sourceTreeRoot() {
    if (const char* root = std::getenv("HEFENG_SOURCE_DIR")) return root;
    std::error_code ec;
    // nullptr when the built-in tree has no src directory; the `error_code` keeps a failed check
    // from throwing.
    return fs::is_directory(fs::path(HEFENG_SOURCE_DIR) / "src", ec) ? HEFENG_SOURCE_DIR : nullptr;
}

}  // namespace hf::test
