// Every file the program opens goes through the one descriptor wrapper (base/file_handle): no
// other source file opens, reads or writes a file by itself, and none calls a throwing
// std::filesystem function.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// Calls that open, read or write a file by themselves, or work on a descriptor of their own
// (flush, truncate, seek). A member such as Navigator::open or a library's zip_fopen is not one
// of them.
const std::regex kOwnFileAccess(
    R"((^|[^\w:>.])::(open|openat|creat|read|write)\s*\()"
    R"(|(^|[^\w:>.])(::)?(pread|pwrite|preadv2?|pwritev2?|fopen|fdopen|freopen|mkstemp|mkostemp)\s*\()"
    R"(|(^|[^\w:>.])::(fsync|fdatasync|syncfs|ftruncate|fstat|lseek|fcntl)\s*\()"
    R"(|\bstd::(i|o)?fstream\b|#include\s*<fstream>)"
    R"(|\b(QFile|QSaveFile|QTemporaryFile)\b)");

// std::filesystem calls that throw on failure: the range-for over a directory iterator (its
// increment throws), and the functions called without an error_code.
const std::regex kThrowingFilesystem(R"(:\s*(fs|std::filesystem)::(recursive_)?directory_iterator\s*\()"
                                     R"(|\btemp_directory_path\(\)|\bcurrent_path\(\))");

// Files allowed to do so, each with its reason.
const struct {
    // A suffix matched with ends_with against the path relative to src/, so it also matches the
    // same name in any deeper directory.
    const char* file;  // path under src/
    const char* reason;
} kAllowed[] = {
    {"base/file_handle.cpp", "the wrapper itself"},
    {"cli/main.cpp",
     "the trace file (HEFENG_IO_TRACE) is written by the observer of every file change; written "
     "through the wrapper it would trace its own writes"},
};

// Suffix matching on the generic (forward-slash) form, so the check gives the same answer whatever
// the platform's separator.
bool isAllowed(const fs::path& relative) {
    for (const auto& a : kAllowed)
        if (relative.generic_string().ends_with(a.file)) return true;
    return false;
}

// Everything from the first "//" on is dropped, so a trailing comment that mentions a call such as
// ::open does not count as a hit.
std::string withoutComment(const std::string& line) {
    const auto at = line.find("//");
    return at == std::string::npos ? line : line.substr(0, at);
}

// "path:line: text" of every line of a source file that matches pattern.
std::vector<std::string> matchingLines(const fs::path& file, const fs::path& relative, const std::regex& pattern) {
    std::vector<std::string> found;
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (std::regex_search(withoutComment(line), pattern))
            found.push_back(relative.generic_string() + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

// The error_code overloads end the walk at the first error and return what was found so far. The
// check itself never throws, and the size check in the test catches a walk that stopped early.
std::vector<fs::path> sourceFiles(const fs::path& src) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        const auto ext = it->path().extension();
        // Only .cpp and .h files are scanned.
        if (it->is_regular_file(ec) && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
    }
    return files;
}

TEST(FileAccess, ThePatternsTellOwnFileAccessFromMembersAndLibraries) {
    const struct {
        const char* line;
        bool ownAccess;
    } cases[] = {
        {"    const int fd = ::open(path.c_str(), O_RDONLY);", true},
        {"int fd = ::openat(dir, name, O_RDWR);", true},
        {"if (::write(fd, line.data(), line.size()) < 0) return;", true},
        {"const ssize_t n = ::pread(fd, p, n, 0);", true},
        {"got = pwrite(fd, p, n, 0);", true},
        {"FILE* f = fopen(\"a.txt\", \"r\");", true},
        {"const int fd = ::mkstemp(name.data());", true},
        {"std::ofstream out(path);", true},
        {"#include <fstream>", true},
        {"QFile file(name);", true},
        {"QSaveFile file(name);", true},
        {"if (::fdatasync(m_fd) != 0) return ioError(m_temp, \"无法写盘\");", true},
        {"const int rc = ::syncfs(fd);", true},
        {"Screen* Navigator::open(ScreenId id) {", false},
        {"auto file = FileHandle::open(path, FileHandle::Mode::Read);", false},
        {"ZipFileHandle file(zip_fopen_index(zip, index, 0));", false},
        {"Status NameTable::write(std::int64_t k, const NameRecord& record) {", false},
        {"auto* files = qobject_cast<QFileDialog*>(modal);", false},
        {"QFileInfo(suggested).fileName()", false},
        {"std::ostringstream text;", false},
        {"m_file->read(0, out);", false},
    };
    // In kOwnFileAccess, the character before the call may not be a word character, ':', '>' or
    // '.'. That rejects Navigator::open, m_file->read and zip_fopen but accepts ::open, ::write
    // and a bare fopen.
    for (const auto& c : cases) EXPECT_EQ(std::regex_search(c.line, kOwnFileAccess), c.ownAccess) << c.line;

    const struct {
        const char* line;
        bool throws;
    } fsCases[] = {
        {"for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {", true},
        {"for (const auto& e : std::filesystem::recursive_directory_iterator(src))", true},
        {"base = std::filesystem::temp_directory_path();", true},
        {"const auto here = fs::current_path();", true},
        {"for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {", false},
        {"base = std::filesystem::temp_directory_path(ec);", false},
    };
    // A range-for over a directory iterator is flagged even with an error_code, because its
    // increment can still throw. An explicit increment(ec) loop is not flagged.
    for (const auto& c : fsCases) EXPECT_EQ(std::regex_search(c.line, kThrowingFilesystem), c.throws) << c.line;
}

TEST(FileAccess, OnlyTheWrapperOpensReadsOrWritesFiles) {
    const char* root = hf::test::sourceTreeRoot();
    // The scan needs the source tree's location. Without it the test is skipped, not passed.
    if (!root) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set";
    const fs::path src = fs::path(root) / "src";
    const auto files = sourceFiles(src);
    // Requiring over a hundred files guards against a wrong root, which would otherwise make the
    // scan pass trivially.
    ASSERT_GT(files.size(), 100u);
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(src);
        // Allowed files are exempt only from the own-access check; the throwing-filesystem check
        // below still applies to them.
        if (!isAllowed(relative))
            for (const std::string& hit : matchingLines(file, relative, kOwnFileAccess))
                ADD_FAILURE() << "opens, reads or writes a file outside base/file_handle: " << hit;
        for (const std::string& hit : matchingLines(file, relative, kThrowingFilesystem))
            ADD_FAILURE() << "calls a throwing std::filesystem function: " << hit;
    }
}

// Fails once an allowed file no longer exists, so the exemption list cannot keep granting
// exceptions to names a future file might reuse.
TEST(FileAccess, EveryAllowedExceptionStillExists) {
    const char* root = hf::test::sourceTreeRoot();
    if (!root) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set";
    const fs::path src = fs::path(root) / "src";
    const auto files = sourceFiles(src);
    for (const auto& a : kAllowed) {
        bool found = false;
        for (const fs::path& file : files)
            found = found || file.lexically_relative(src).generic_string().ends_with(a.file);
        EXPECT_TRUE(found) << a.file << " is allowed (" << a.reason << ") but is gone: drop it from the list";
    }
}

}  // namespace
}  // namespace hf
