#pragma once

// Scratch stores for the fuzz targets: one directory per process, emptied for every input.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace hf::fuzz {

namespace fs = std::filesystem;

// A directory of this process under the temporary directory, removed at exit.
inline const fs::path& scratch() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("hefeng-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("hefeng-fuzz-" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

// A copy of a directory tree. libFuzzer's timer signal can interrupt the kernel's file copy,
// which std::filesystem reports instead of retrying; a copy cut short that way starts again.
inline void copyTree(const fs::path& from, const fs::path& to) {
    for (;;) {
        std::error_code ec;
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (!ec) return;
        if (ec != std::errc::interrupted) throw fs::filesystem_error("copy", from, to, ec);
    }
}

// scratch()/name, emptied.
inline fs::path freshDir(const std::string& name) {
    const fs::path d = scratch() / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file below dir by relative path with its bytes.
inline std::vector<std::pair<std::string, std::vector<char>>> tree(const fs::path& dir) {
    std::vector<std::pair<std::string, std::vector<char>>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.emplace_back(fs::relative(e.path(), dir).string(), readFile(e.path()));
    std::sort(files.begin(), files.end());
    return files;
}

// Stops the run with a report: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

}  // namespace hf::fuzz
