#pragma once

// The append done the plain way, one import record at a time: the name table searched from
// its first record and the day file searched and shifted record by record, both reopened for
// every record. The differential test and the benchmark hold the fast append against it.
// It follows the same sound rules as the program: whole import records only, codes that
// cannot name a file (or are wider than the name table's 6 bytes) skipped, and a missing day
// directory created again.

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/le.h"
#include "store/market.h"
#include "store/store.h"

namespace hf::test {

inline std::string literalTrim(const char* p, std::size_t n) {
    std::string s(p, n);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

inline bool literalStorableCode(const std::string& code) {
    if (code.empty() || code.size() > 6) return false;
    for (char c : code)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

inline void literalAppend(const std::filesystem::path& appDir, const std::filesystem::path& importPath) {
    namespace fs = std::filesystem;
    std::ifstream in(importPath, std::ios::binary);
    const auto n = static_cast<long long>(fs::file_size(importPath) / 212);
    for (long long k = 1; k <= n; ++k) {
        std::array<char, 212> rec;
        in.seekg((k - 1) * 212);
        in.read(rec.data(), 212);
        const float marketNumber = le::getF32(reinterpret_cast<const std::byte*>(rec.data() + 16));
        if (marketNumber != 1 && marketNumber != 2) continue;
        const Market market = marketNumber == 1 ? Market::Shanghai : Market::Shenzhen;
        const std::string name = literalTrim(rec.data(), 8);
        const std::string code = literalTrim(rec.data() + 8, 8);
        if (!literalStorableCode(code)) continue;

        const Store store(appDir);  // every path looked up afresh for each record
        const fs::path table = store.nameTablePath(market);
        if (fs::exists(table)) {
            std::fstream t(table, std::ios::binary | std::ios::in | std::ios::out);
            const auto c = static_cast<long long>(fs::file_size(table) / 16);
            bool found = false;
            for (long long j = 1; j <= c; ++j) {
                std::array<char, 16> nr;
                t.seekg((j - 1) * 16);
                t.read(nr.data(), 16);
                if (literalTrim(nr.data() + 1, 6) != code) continue;
                found = true;
                if (literalTrim(nr.data() + 7, 8) != name) {
                    std::memset(nr.data() + 7, ' ', 8);
                    std::memcpy(nr.data() + 7, name.data(), name.size());
                    t.seekp((j - 1) * 16);
                    t.write(nr.data(), 16);
                }
                break;
            }
            if (!found) {
                std::array<char, 16> nr{};
                if (c >= 1) {
                    std::array<char, 16> last;
                    t.seekg((c - 1) * 16);
                    t.read(last.data(), 16);
                    nr[0] = last[0];
                    nr[15] = last[15];
                }
                std::memset(nr.data() + 1, ' ', 14);
                std::memcpy(nr.data() + 1, code.data(), code.size());
                std::memcpy(nr.data() + 7, name.data(), name.size());
                t.seekp(c * 16);
                t.write(nr.data(), 16);
            }
        }

        std::array<char, 192> day{};
        std::memcpy(day.data(), rec.data() + 20, 172);
        const auto date = [](const std::array<char, 192>& r) {
            return le::getI32(reinterpret_cast<const std::byte*>(r.data()));
        };
        fs::create_directories(store.dayDirPath(market));
        const fs::path dayPath = *store.dayFilePath(market, code);
        if (!fs::exists(dayPath)) {
            std::ofstream(dayPath, std::ios::binary).write(day.data(), 192);
            continue;
        }
        std::fstream f(dayPath, std::ios::binary | std::ios::in | std::ios::out);
        const auto m = static_cast<long long>(fs::file_size(dayPath) / 192);
        if (m == 0) {
            f.write(day.data(), 192);
            continue;
        }
        bool duplicate = false;
        for (long long j = m; j >= 1 && !duplicate; --j) {
            std::array<char, 192> r;
            f.seekg((j - 1) * 192);
            f.read(r.data(), 192);
            duplicate = date(r) == date(day);
        }
        if (duplicate) continue;
        for (long long j = m; j >= 1; --j) {
            std::array<char, 192> r;
            f.seekg((j - 1) * 192);
            f.read(r.data(), 192);
            if (date(r) < date(day)) {
                f.seekp(j * 192);
                f.write(day.data(), 192);
                break;
            }
            f.seekp(j * 192);
            f.write(r.data(), 192);
            f.seekp((j - 1) * 192);
            f.write(day.data(), 192);
        }
    }
}

}  // namespace hf::test
